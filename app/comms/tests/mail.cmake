# Tests of mail sending and buyer notes (included by app/comms/mail.cmake).
find_package(GTest REQUIRED)
gw_add_test(NAME mail_smtp_client_test
  SOURCES ${GW_MAIL_DIR}/tests/SmtpClientTest.cpp
  LIBS gw_mail_core GTest::gtest
  TIMEOUT 240)
target_compile_definitions(mail_smtp_client_test PRIVATE GW_SMTP_PEER="${GW_MAIL_DIR}/tests/smtp_peer.py")
gw_add_test(NAME mail_smtp_reply_test
  SOURCES ${GW_MAIL_DIR}/tests/SmtpReplyTest.cpp
  LIBS gw_mail_core GTest::gtest GTest::gtest_main)
gw_add_test(NAME mail_buyer_notes_test
  SOURCES ${GW_MAIL_DIR}/tests/BuyerNotesTest.cpp
  LIBS gw_mail_core GTest::gtest GTest::gtest_main)
if(TARGET gavwis2 OR GW_BUILD_APP)
  gw_add_test(NAME mail_command_test
    SOURCES ${GW_MAIL_DIR}/tests/MailCommandTest.cpp
    LIBS gw_items_core GTest::gtest
    TIMEOUT 240)
  target_include_directories(mail_command_test PRIVATE ${CMAKE_SOURCE_DIR}/app/shell/tests/support
    ${CMAKE_SOURCE_DIR}/app/items/tests)
  target_compile_definitions(mail_command_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
    GW_SMTP_PEER="${GW_MAIL_DIR}/tests/smtp_peer.py")
endif()
gw_add_test(NAME mail_note_window_test
  SOURCES ${GW_MAIL_DIR}/tests/NoteWindowTest.cpp
  LIBS gw_mail_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
  TIMEOUT 240)
target_compile_definitions(mail_note_window_test PRIVATE GW_SMTP_PEER="${GW_MAIL_DIR}/tests/smtp_peer.py")
gw_add_test(NAME mail_main_window_notes_test
  SOURCES ${GW_MAIL_DIR}/tests/MainWindowNotesTest.cpp
  LIBS gw_mail_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
  ENV "GW_CONTROL_PATH=${GW_PROGRAM_DIR}"
  TIMEOUT 120)
target_include_directories(mail_main_window_notes_test PRIVATE ${CMAKE_SOURCE_DIR}/app/items/tests)
target_compile_definitions(mail_main_window_notes_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}"
  GW_SMTP_PEER="${GW_MAIL_DIR}/tests/smtp_peer.py")
if(TARGET cvstretch)
  add_dependencies(mail_main_window_notes_test cvstretch cvtally)
endif()
