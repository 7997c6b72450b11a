# Tests of mail sending and buyer notes (included by app/comms/mail.cmake).
find_package(GTest REQUIRED)
gw_add_test(NAME mail_smtp_client_test
  SOURCES ${GW_MAIL_DIR}/tests/SmtpClientTest.cpp
  LIBS gw_mail_core GTest::gtest
  TIMEOUT 240)
target_compile_definitions(mail_smtp_client_test PRIVATE GW_SMTP_PEER="${GW_MAIL_DIR}/tests/smtp_peer.py")
gw_add_test(NAME mail_buyer_notes_test
  SOURCES ${GW_MAIL_DIR}/tests/BuyerNotesTest.cpp
  LIBS gw_mail_core GTest::gtest GTest::gtest_main)
