# Page retrieval (FetchPage over libcurl, the "Loading Web Page" window), counters and their
# commands.
find_package(CURL REQUIRED)

set(GW_MARKET_FETCH_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(gw_market_fetch_core STATIC
  ${GW_MARKET_FETCH_DIR}/core/Counters.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchClient.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchEvent.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchPage.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchSession.cpp
)
target_include_directories(gw_market_fetch_core PUBLIC ${GW_MARKET_FETCH_DIR}/core)
target_link_libraries(gw_market_fetch_core PUBLIC gw_listing_core gw_shell_core Qt6::Core PRIVATE CURL::libcurl)
gw_warnings(gw_market_fetch_core)

add_library(gw_market_fetch_ui STATIC
  ${GW_MARKET_FETCH_DIR}/ui/LoadWebPageWindow.cpp
  ${GW_MARKET_FETCH_DIR}/ui/MarketFetchCommands.cpp
)
target_include_directories(gw_market_fetch_ui PUBLIC ${GW_MARKET_FETCH_DIR}/ui)
target_link_libraries(gw_market_fetch_ui PUBLIC gw_market_fetch_core gw_items_ui Qt6::Widgets)
gw_warnings(gw_market_fetch_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_market_fetch_ui)

# Command-line commands, and the fetch progress and Ctrl+C handling other market commands share.
add_library(gw_market_fetch_cli STATIC
  ${GW_MARKET_FETCH_DIR}/cli/CliFetch.cpp
  ${GW_MARKET_FETCH_DIR}/cli/CounterCommands.cpp
)
target_include_directories(gw_market_fetch_cli PUBLIC ${GW_MARKET_FETCH_DIR}/cli ${CMAKE_SOURCE_DIR}/app/main/cli)
target_link_libraries(gw_market_fetch_cli PUBLIC gw_market_fetch_core gw_shell_core Qt6::Core)
gw_warnings(gw_market_fetch_cli)
set_property(GLOBAL APPEND PROPERTY GW_CLI_LIBS gw_market_fetch_cli)

# Tests against real peers on 127.0.0.1 (the fixture server and tinyproxy), started by the tests.
set(GW_FETCH_TEST_DEFS GW_FETCH_SERVER="${GW_MARKET_FETCH_DIR}/tests/fetch_server.py")
gw_add_test(NAME market_fetch_test
  SOURCES ${GW_MARKET_FETCH_DIR}/tests/FetchPageTest.cpp ${GW_MARKET_FETCH_DIR}/tests/FetchTestMain.cpp
  LIBS gw_market_fetch_core gw_test_support GTest::gtest CURL::libcurl
  TIMEOUT 180)
target_compile_definitions(market_fetch_test PRIVATE ${GW_FETCH_TEST_DEFS})
gw_add_test(NAME market_counters_test
  SOURCES ${GW_MARKET_FETCH_DIR}/tests/CountersTest.cpp ${GW_MARKET_FETCH_DIR}/tests/FetchTestMain.cpp
  LIBS gw_market_fetch_core gw_test_support GTest::gtest CURL::libcurl
  TIMEOUT 120)
target_compile_definitions(market_counters_test PRIVATE ${GW_FETCH_TEST_DEFS})
target_include_directories(market_counters_test PRIVATE ${CMAKE_SOURCE_DIR}/app/listing/tests)
gw_add_test(NAME market_load_window_test
  SOURCES ${GW_MARKET_FETCH_DIR}/tests/LoadWindowTest.cpp
  LIBS gw_market_fetch_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test CURL::libcurl
  ENV "GW_CONTROL_PATH=${GW_PROGRAM_DIR}"
  TIMEOUT 120)
target_include_directories(market_load_window_test PRIVATE ${CMAKE_SOURCE_DIR}/app/items/tests)
target_compile_definitions(market_load_window_test PRIVATE ${GW_FETCH_TEST_DEFS} GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}")
add_dependencies(market_load_window_test cvstretch cvtally)
# The program as a process (gavwis2 is defined later, in app/main).
add_test(NAME market_fetch_cli_test
  COMMAND python3 ${GW_MARKET_FETCH_DIR}/tests/cli_counters_test.py $<TARGET_FILE:gavwis2>
          ${GW_MARKET_FETCH_DIR}/tests/fetch_server.py)
set_tests_properties(market_fetch_cli_test PROPERTIES TIMEOUT 120)

# Speed figures; run by hand (build/app/market/market_fetch_window_bench), not by ctest.
add_executable(market_fetch_window_bench ${GW_MARKET_FETCH_DIR}/bench/fetch_window_bench.cpp)
target_link_libraries(market_fetch_window_bench PRIVATE gw_market_fetch_ui CURL::libcurl)
target_include_directories(market_fetch_window_bench PRIVATE ${GW_MARKET_FETCH_DIR}/tests)
target_compile_definitions(market_fetch_window_bench PRIVATE ${GW_FETCH_TEST_DEFS})
gw_warnings(market_fetch_window_bench)
# A picture of the Loading window for the README (run under Xvfb by hand).
add_executable(market_fetch_window_shot ${GW_MARKET_FETCH_DIR}/bench/fetch_window_shot.cpp)
target_link_libraries(market_fetch_window_shot PRIVATE gw_market_fetch_ui CURL::libcurl)
target_include_directories(market_fetch_window_shot PRIVATE ${GW_MARKET_FETCH_DIR}/tests)
target_compile_definitions(market_fetch_window_shot PRIVATE ${GW_FETCH_TEST_DEFS})
gw_warnings(market_fetch_window_shot)
