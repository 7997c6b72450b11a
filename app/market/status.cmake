# Start-auction form and auction status: logic, windows, command line, tests, benchmark.
set(GW_STATUS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_market_status_core STATIC
  ${GW_STATUS_DIR}/core/ItemPage.cpp
  ${GW_STATUS_DIR}/core/MarketCommands.cpp
  ${GW_STATUS_DIR}/core/PageText.cpp
  ${GW_STATUS_DIR}/core/SellersList.cpp
  ${GW_STATUS_DIR}/core/StartForm.cpp
  ${GW_STATUS_DIR}/core/StatusUpdate.cpp
)
target_include_directories(gw_market_status_core PUBLIC ${GW_STATUS_DIR}/core)
target_link_libraries(gw_market_status_core PUBLIC gw_listing_core gw_items_core gw_shell_core Qt6::Core)
gw_warnings(gw_market_status_core)

if(NOT GW_FUZZ)
  gw_add_test(NAME market_status_core_test
    SOURCES ${GW_STATUS_DIR}/tests/PageReadTest.cpp ${GW_STATUS_DIR}/tests/StartFormTest.cpp
            ${GW_STATUS_DIR}/tests/StatusUpdateTest.cpp
    LIBS gw_market_status_core gw_test_support GTest::gtest GTest::gtest_main)
  target_include_directories(market_status_core_test PRIVATE ${CMAKE_SOURCE_DIR}/app/items/tests
    ${CMAKE_SOURCE_DIR}/app/listing/tests)
  target_compile_definitions(market_status_core_test PRIVATE GW_STATUS_FIXTURES="${GW_STATUS_DIR}/tests/fixtures")
endif()

add_library(gw_market_status_ui STATIC ${GW_STATUS_DIR}/ui/MainWindowStatus.cpp)
target_include_directories(gw_market_status_ui PUBLIC ${GW_STATUS_DIR}/ui)
target_link_libraries(gw_market_status_ui PUBLIC gw_market_status_core gw_market_fetch_core gw_listing_ui gw_items_ui
  Qt6::Widgets)
gw_warnings(gw_market_status_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_market_status_ui)

# The command-line commands; gw_cli (app/main/cli) links this library and calls its add function.
add_library(gw_market_status_cli STATIC ${GW_STATUS_DIR}/cli/StatusCommands.cpp)
target_include_directories(gw_market_status_cli PRIVATE ${CMAKE_SOURCE_DIR}/app/main/cli)
target_link_libraries(gw_market_status_cli PUBLIC gw_market_status_core gw_market_fetch_cli gw_items_core gw_cli Qt6::Core)
gw_warnings(gw_market_status_cli)
set_property(GLOBAL APPEND PROPERTY GW_CLI_LIBS gw_market_status_cli)

if(NOT GW_FUZZ)
  gw_add_test(NAME market_status_cli_test
    SOURCES ${GW_STATUS_DIR}/tests/StatusCliTest.cpp
    LIBS gw_items_core gw_shell_core GTest::gtest GTest::gtest_main
    TIMEOUT 180)
  add_dependencies(market_status_cli_test gavwis2)
  target_include_directories(market_status_cli_test PRIVATE ${CMAKE_SOURCE_DIR}/app/listing/tests
    ${CMAKE_SOURCE_DIR}/app/shell/tests/support ${GW_STATUS_DIR}/tests ${CMAKE_SOURCE_DIR}/app/items/tests)
  target_compile_definitions(market_status_cli_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
    GW_LISTING_DATA="${CMAKE_SOURCE_DIR}/app/listing/data" GW_STATUS_FIXTURES="${GW_STATUS_DIR}/tests/fixtures"
    GW_FETCH_SERVER="${GW_STATUS_DIR}/tests/fetch_server.py")
endif()

if(NOT GW_FUZZ)
  gw_add_test(NAME market_status_browser_test
    SOURCES ${GW_STATUS_DIR}/tests/StartFormBrowserTest.cpp
    LIBS gw_market_status_core gw_test_support GTest::gtest GTest::gtest_main
    TIMEOUT 120)
  target_include_directories(market_status_browser_test PRIVATE ${GW_STATUS_DIR}/tests)
  target_compile_definitions(market_status_browser_test PRIVATE GW_STATUS_FIXTURES="${GW_STATUS_DIR}/tests/fixtures")
endif()

if(NOT GW_FUZZ)
  gw_add_test(NAME market_status_window_test
    SOURCES ${GW_STATUS_DIR}/tests/MainWindowStatusTest.cpp
    LIBS gw_market_status_ui gw_market_fetch_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
    ENV "GW_CONTROL_PATH=${GW_PROGRAM_DIR}"
    TIMEOUT 120)
  add_dependencies(market_status_window_test cvstretch cvtally)
  target_include_directories(market_status_window_test PRIVATE ${GW_STATUS_DIR}/tests ${CMAKE_SOURCE_DIR}/app/listing/tests
    ${CMAKE_SOURCE_DIR}/app/items/tests)
  target_compile_definitions(market_status_window_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
    GW_LISTING_DATA="${CMAKE_SOURCE_DIR}/app/listing/data" GW_STATUS_FIXTURES="${GW_STATUS_DIR}/tests/fixtures")
endif()

# Speed figures; run by hand (build/app/market/status_bench), not by ctest.
if(NOT GW_FUZZ)
  add_executable(status_bench ${GW_STATUS_DIR}/bench/status_bench.cpp)
  target_link_libraries(status_bench PRIVATE gw_market_status_core gw_items_core gw_shell_core)
  target_include_directories(status_bench PRIVATE ${GW_STATUS_DIR}/tests)
  gw_warnings(status_bench)
  set_target_properties(status_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_definitions(status_bench PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
    GW_STATUS_FIXTURES="${GW_STATUS_DIR}/tests/fixtures")
  add_dependencies(status_bench gavwis2)
endif()
