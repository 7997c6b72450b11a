# The SMTP reply reader and the note's wire form under libFuzzer (GW_FUZZ builds only).
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(gw_smtp_reply_fuzzed STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../core/SmtpReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../core/SmtpCodes.cpp)
target_include_directories(gw_smtp_reply_fuzzed PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../core)
target_link_libraries(gw_smtp_reply_fuzzed PUBLIC Qt6::Core)
target_compile_options(gw_smtp_reply_fuzzed PRIVATE -fsanitize=fuzzer-no-link)
gw_warnings(gw_smtp_reply_fuzzed)
gw_add_fuzzer(NAME fuzz_smtp_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzSmtpReply.cpp
  LIBS gw_smtp_reply_fuzzed MIN_COUNTERS 60)
