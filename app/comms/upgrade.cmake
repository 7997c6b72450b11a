# The upgrade and server-settings check: the server file's reader and the check without a
# window (gw_upgrade_core), the note window, the maintenance window's button and the daily run
# (gw_upgrade_ui), with their tests.
set(GW_UPGRADE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_upgrade_core STATIC
  ${GW_UPGRADE_DIR}/core/ServerFile.cpp
  ${GW_UPGRADE_DIR}/core/UpgradeCheck.cpp
)
target_include_directories(gw_upgrade_core PUBLIC ${GW_UPGRADE_DIR}/core)
target_link_libraries(gw_upgrade_core PUBLIC gw_market_fetch_core gw_shell_core Qt6::Core)
gw_warnings(gw_upgrade_core)

add_library(gw_upgrade_ui STATIC ${GW_UPGRADE_DIR}/ui/UpgradeWindows.cpp)
target_include_directories(gw_upgrade_ui PUBLIC ${GW_UPGRADE_DIR}/ui)
target_link_libraries(gw_upgrade_ui PUBLIC gw_upgrade_core gw_options_ui gw_items_ui Qt6::Widgets)
gw_warnings(gw_upgrade_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_upgrade_ui)

find_package(GTest REQUIRED)
gw_add_test(NAME upgrade_server_file_test
  SOURCES ${GW_UPGRADE_DIR}/tests/ServerFileTest.cpp
  LIBS gw_upgrade_core GTest::gtest GTest::gtest_main)
target_compile_definitions(upgrade_server_file_test PRIVATE GW_UPGRADE_FIXTURES="${GW_UPGRADE_DIR}/tests/fixtures")
# Served fixtures: Python's http.server on 127.0.0.1, started by the tests.
gw_add_test(NAME upgrade_check_test
  SOURCES ${GW_UPGRADE_DIR}/tests/UpgradeCheckTest.cpp
  LIBS gw_upgrade_core gw_test_support GTest::gtest
  TIMEOUT 180)
target_include_directories(upgrade_check_test PRIVATE ${CMAKE_SOURCE_DIR}/app/market/tests)
target_compile_definitions(upgrade_check_test PRIVATE GW_UPGRADE_FIXTURES="${GW_UPGRADE_DIR}/tests/fixtures"
  GW_TLS_SERVER="${GW_UPGRADE_DIR}/tests/tls_folder_server.py")
gw_add_test(NAME upgrade_window_test
  SOURCES ${GW_UPGRADE_DIR}/tests/UpgradeWindowTest.cpp
  LIBS gw_upgrade_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
  TIMEOUT 180)
target_include_directories(upgrade_window_test PRIVATE ${CMAKE_SOURCE_DIR}/app/market/tests)
target_compile_definitions(upgrade_window_test PRIVATE GW_UPGRADE_FIXTURES="${GW_UPGRADE_DIR}/tests/fixtures")
if(TARGET gavwis2 OR GW_BUILD_APP)
  # The program as a process: start-up against a server that never answers.
  gw_add_test(NAME upgrade_startup_test
    SOURCES ${GW_UPGRADE_DIR}/tests/UpgradeStartupTest.cpp
    LIBS gw_shell_core GTest::gtest GTest::gtest_main
    TIMEOUT 180)
  target_compile_definitions(upgrade_startup_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
    GW_UPGRADE_FIXTURES="${GW_UPGRADE_DIR}/tests/fixtures")
  target_include_directories(upgrade_startup_test PRIVATE ${CMAKE_SOURCE_DIR}/app/market/tests)
  add_dependencies(upgrade_startup_test gavwis2)
  if(TARGET cvstretch)
    add_dependencies(upgrade_startup_test cvstretch cvtally)
  endif()
endif()

# Pictures of the note window and the maintenance window's upgrade tab (run under a display).
add_executable(upgrade_screens ${GW_UPGRADE_DIR}/tools/upgrade_screens.cpp)
target_link_libraries(upgrade_screens PRIVATE gw_upgrade_ui)
gw_warnings(upgrade_screens)
set_target_properties(upgrade_screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME upgrade_screens_check COMMAND upgrade_screens ${CMAKE_CURRENT_BINARY_DIR}/upgrade-screens)
set_tests_properties(upgrade_screens_check PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
