# Picture transfer by FTP: the libcurl client and one transfer run (gw_ftp_core), the FTP
# window and the main window's Upload Images (gw_ftp_ui), and the "upload" and
# "remove-images" commands of the command line (gw_ftp_cli).
find_package(CURL REQUIRED)
set(GW_FTP_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_ftp_core STATIC
  ${GW_FTP_DIR}/core/FtpCallers.cpp
  ${GW_FTP_DIR}/core/FtpClient.cpp
  ${GW_FTP_DIR}/core/FtpCodes.cpp
  ${GW_FTP_DIR}/core/FtpTransfer.cpp
)
target_include_directories(gw_ftp_core PUBLIC ${GW_FTP_DIR}/core)
target_link_libraries(gw_ftp_core PUBLIC gw_shell_core Qt6::Core PRIVATE CURL::libcurl)
gw_warnings(gw_ftp_core)

add_library(gw_ftp_ui STATIC
  ${GW_FTP_DIR}/ui/FtpWindow.cpp
)
target_include_directories(gw_ftp_ui PUBLIC ${GW_FTP_DIR}/ui)
target_link_libraries(gw_ftp_ui PUBLIC gw_ftp_core gw_listing_ui gw_items_ui gw_shell_core Qt6::Widgets)
gw_warnings(gw_ftp_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_ftp_ui)

add_library(gw_ftp_cli STATIC ${GW_FTP_DIR}/cli/FtpCommands.cpp)
target_include_directories(gw_ftp_cli PRIVATE ${CMAKE_SOURCE_DIR}/app/main/cli)
target_link_libraries(gw_ftp_cli PUBLIC gw_ftp_core gw_items_core gw_cli gw_shell_core Qt6::Core)
gw_warnings(gw_ftp_cli)
set_property(GLOBAL APPEND PROPERTY GW_CLI_LIBS gw_ftp_cli)

# Tests against a local pyftpdlib server the tests start (127.0.0.1, a free port).
set(GW_FTP_TEST_DEFS GW_FTP_PEER="${GW_FTP_DIR}/tests/ftp_peer.py")
gw_add_test(NAME ftp_client_test
  SOURCES ${GW_FTP_DIR}/tests/FtpClientTest.cpp ${GW_FTP_DIR}/tests/FtpTestMain.cpp
  LIBS gw_ftp_core gw_test_support GTest::gtest Qt6::Test
  TIMEOUT 240)
target_compile_definitions(ftp_client_test PRIVATE ${GW_FTP_TEST_DEFS})
gw_add_test(NAME ftp_window_test
  SOURCES ${GW_FTP_DIR}/tests/FtpWindowTest.cpp
  LIBS gw_ftp_ui gw_options_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
  TIMEOUT 240)
target_compile_definitions(ftp_window_test PRIVATE ${GW_FTP_TEST_DEFS})
# The program as a process (gavwis2 is defined later, in app/main).
add_test(NAME ftp_cli_test
  COMMAND /usr/bin/python3 ${GW_FTP_DIR}/tests/cli_ftp_test.py $<TARGET_FILE:gavwis2> ${GW_FTP_DIR}/tests/ftp_peer.py)
set_tests_properties(ftp_cli_test PROPERTIES TIMEOUT 180)

# Speed figures; run by hand (build/app/comms/ftp_bench), not by ctest.
add_executable(ftp_bench ${GW_FTP_DIR}/bench/ftp_bench.cpp)
target_link_libraries(ftp_bench PRIVATE gw_ftp_ui)
target_include_directories(ftp_bench PRIVATE ${GW_FTP_DIR}/tests)
target_compile_definitions(ftp_bench PRIVATE ${GW_FTP_TEST_DEFS})
set_target_properties(ftp_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
gw_warnings(ftp_bench)
# Pictures of the window mid-transfer and at the end (run under Xvfb by hand).
add_executable(ftp_window_shot ${GW_FTP_DIR}/tools/ftp_window_shot.cpp)
target_link_libraries(ftp_window_shot PRIVATE gw_ftp_ui)
target_include_directories(ftp_window_shot PRIVATE ${GW_FTP_DIR}/tests)
target_compile_definitions(ftp_window_shot PRIVATE ${GW_FTP_TEST_DEFS})
set_target_properties(ftp_window_shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
gw_warnings(ftp_window_shot)
gw_add_test(NAME ftp_program_callers_test
  SOURCES ${GW_FTP_DIR}/tests/FtpMainWindowTest.cpp
  LIBS gw_ftp_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
  ENV "GW_CONTROL_PATH=${GW_PROGRAM_DIR}"
  TIMEOUT 180)
target_include_directories(ftp_program_callers_test PRIVATE ${CMAKE_SOURCE_DIR}/app/items/tests)
target_compile_definitions(ftp_program_callers_test PRIVATE ${GW_FTP_TEST_DEFS} GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
  GW_LISTING_DATA="${CMAKE_SOURCE_DIR}/app/listing/data")
if(TARGET cvstretch)
  add_dependencies(ftp_program_callers_test cvstretch cvtally)
endif()
