# The read-back of fetched pages under libFuzzer (GW_FUZZ builds only; QtCore only).
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(gw_fetched_page_fuzzed STATIC
  ${CMAKE_SOURCE_DIR}/app/shell/core/Helpers.cpp
  ${CMAKE_SOURCE_DIR}/app/shell/core/Prompt.cpp)
target_include_directories(gw_fetched_page_fuzzed PUBLIC ${CMAKE_SOURCE_DIR}/app/shell)
target_link_libraries(gw_fetched_page_fuzzed PUBLIC Qt6::Core)
target_compile_options(gw_fetched_page_fuzzed PRIVATE -fsanitize=fuzzer-no-link)
gw_warnings(gw_fetched_page_fuzzed)
gw_add_fuzzer(NAME fuzz_fetched_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzFetchedPage.cpp
  LIBS gw_fetched_page_fuzzed MIN_COUNTERS 100)
