# Find, database archive and restore, maintenance settings, and items in and out as CSV.
# CSV is read with libcsv (Debian's libcsv-dev), which has no pkg-config file.
find_path(GW_CSV_INCLUDE_DIR csv.h REQUIRED)
find_library(GW_CSV_LIBRARY csv REQUIRED)

add_library(gw_items_tools STATIC
  ${CMAKE_CURRENT_LIST_DIR}/core/ItemFind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/SafeFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ArchiveDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/Maintenance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/ItemCsv.cpp
)
target_include_directories(gw_items_tools PRIVATE ${GW_CSV_INCLUDE_DIR})
target_link_libraries(gw_items_tools PUBLIC gw_items_core PRIVATE ${GW_CSV_LIBRARY})
gw_warnings(gw_items_tools)

if(GW_FUZZ)
  # Coverage for the fuzzer in the code under test.
  target_compile_options(gw_items_tools PRIVATE -fsanitize=fuzzer-no-link)
  return()
endif()

# The find, maintenance and archive windows and the interactive CSV commands.
add_library(gw_items_tools_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ui/FindWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/MaintWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/ItemTransfer.cpp
)
target_include_directories(gw_items_tools_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR}/ui)
target_link_libraries(gw_items_tools_ui PUBLIC gw_items_tools Qt6::Widgets)
gw_warnings(gw_items_tools_ui)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/ItemToolsTests.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/tests/ItemToolsTests.cmake)
endif()

add_executable(items_tools_bench ${CMAKE_CURRENT_LIST_DIR}/bench/items_tools_bench.cpp)
target_link_libraries(items_tools_bench PRIVATE gw_items_tools)
gw_warnings(items_tools_bench)
set_target_properties(items_tools_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bench)
