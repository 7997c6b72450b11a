# Tests of find, archive and restore, and CSV transfer (included by ItemTools.cmake).
gw_add_test(NAME items_tools_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FindTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ArchiveTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CsvTest.cpp
  LIBS gw_items_tools gw_test_support GTest::gtest GTest::gtest_main)
target_include_directories(items_tools_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})

gw_add_test(NAME items_commands_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ItemCommandsTest.cpp
  LIBS gw_items_core GTest::gtest GTest::gtest_main
  TIMEOUT 120)
target_compile_definitions(items_commands_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}")
add_dependencies(items_commands_test gavwis2)
target_include_directories(items_commands_test PRIVATE ${CMAKE_SOURCE_DIR}/app/shell/tests/support)

gw_add_test(NAME items_tool_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FindArchiveWindowsTest.cpp
  LIBS gw_items_tools_ui gw_test_support Qt6::Test gw_control_test_main)
target_include_directories(items_tool_windows_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
