# End of auction: the save step, feedback and clean-up logic (gw_endauction_core), the
# end-of-auction and clean-up windows with the main window's commands (gw_endauction_ui), and
# the "end" command of the command line (gw_endauction_cli).
set(GW_END_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_endauction_core STATIC
  ${GW_END_DIR}/core/EndAuction.cpp
  ${GW_END_DIR}/core/EndFeedback.cpp
  ${GW_END_DIR}/core/LeaveForm.cpp
)
target_include_directories(gw_endauction_core PUBLIC ${GW_END_DIR}/core)
target_link_libraries(gw_endauction_core PUBLIC gw_mail_core gw_market_fetch_core gw_listing_core gw_items_core
  gw_shell_core Qt6::Core)
gw_warnings(gw_endauction_core)

add_library(gw_endauction_cli STATIC ${GW_END_DIR}/cli/EndCommands.cpp)
target_include_directories(gw_endauction_cli PRIVATE ${CMAKE_SOURCE_DIR}/app/main/cli)
target_link_libraries(gw_endauction_cli PUBLIC gw_endauction_core gw_items_core gw_shell_core Qt6::Core)
gw_warnings(gw_endauction_cli)
set_property(GLOBAL APPEND PROPERTY GW_CLI_LIBS gw_endauction_cli)

gw_add_test(NAME endauction_core_test
  SOURCES ${GW_END_DIR}/tests/EndAuctionTest.cpp
  LIBS gw_endauction_core gw_test_support GTest::gtest GTest::gtest_main)

add_library(gw_endauction_ui STATIC
  ${GW_END_DIR}/ui/CleanupWindow.cpp
  ${GW_END_DIR}/ui/EndAuctionWindow.cpp
)
target_include_directories(gw_endauction_ui PUBLIC ${GW_END_DIR}/ui)
target_link_libraries(gw_endauction_ui PUBLIC gw_endauction_core gw_mail_ui gw_ftp_ui gw_items_ui gw_shell_ui
  Qt6::Widgets)
gw_warnings(gw_endauction_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_endauction_ui)

# The windows offscreen, with the fixture web server and the FTP server started by the tests.
gw_add_test(NAME endauction_window_test
  SOURCES ${GW_END_DIR}/tests/EndAuctionWindowTest.cpp
  LIBS gw_endauction_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test CURL::libcurl
  ENV "GW_CONTROL_PATH=${GW_PROGRAM_DIR}"
  TIMEOUT 180)
target_include_directories(endauction_window_test PRIVATE ${CMAKE_SOURCE_DIR}/app/market/tests
  ${CMAKE_SOURCE_DIR}/app/items/tests)
target_compile_definitions(endauction_window_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
  GW_FETCH_SERVER="${CMAKE_SOURCE_DIR}/app/market/tests/fetch_server.py"
  GW_FTP_PEER="${GW_END_DIR}/tests/ftp_peer.py"
  GW_SMTP_PEER="${GW_END_DIR}/tests/smtp_peer.py" GW_END_FIXTURES="${GW_END_DIR}/tests/end_fixtures")
if(TARGET cvstretch)
  add_dependencies(endauction_window_test cvstretch cvtally)
endif()

# The filled leave-feedback form, fetched from a local server and read back in headless Chromium.
gw_add_test(NAME endauction_browser_test
  SOURCES ${GW_END_DIR}/tests/LeaveFeedbackBrowserTest.cpp
  LIBS gw_endauction_core gw_test_support GTest::gtest CURL::libcurl
  TIMEOUT 180)
target_include_directories(endauction_browser_test PRIVATE ${CMAKE_SOURCE_DIR}/app/market/tests)
target_compile_definitions(endauction_browser_test PRIVATE
  GW_FETCH_SERVER="${CMAKE_SOURCE_DIR}/app/market/tests/fetch_server.py" GW_END_FIXTURES="${GW_END_DIR}/tests/end_fixtures")

# The program as a process (gavwis2 is defined later, in app/main).
add_test(NAME endauction_cli_test
  COMMAND /usr/bin/python3 ${GW_END_DIR}/tests/cli_end_test.py $<TARGET_FILE:gavwis2>)
set_tests_properties(endauction_cli_test PROPERTIES TIMEOUT 120)

# Pictures of both windows and a check that no text is cut off.
add_executable(endauction_screens ${GW_END_DIR}/tools/endauction_screens.cpp)
target_link_libraries(endauction_screens PRIVATE gw_endauction_ui)
gw_warnings(endauction_screens)
set_target_properties(endauction_screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME endauction_screens_check COMMAND endauction_screens ${CMAKE_CURRENT_BINARY_DIR}/endauction-screens)
set_tests_properties(endauction_screens_check PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
