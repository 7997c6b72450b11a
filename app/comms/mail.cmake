# Mail sending and buyer notes: the SMTP client, note composition and the send sequence
# (gw_mail_core), the note window and the main window's note commands (gw_mail_ui), and the
# "note" and "mail-test" commands of the command line (gw_mail_cli).
find_package(CURL REQUIRED)
set(GW_MAIL_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_mail_core STATIC
  ${GW_MAIL_DIR}/core/BuyerNotes.cpp
  ${GW_MAIL_DIR}/core/MailSettings.cpp
  ${GW_MAIL_DIR}/core/NoteMessage.cpp
  ${GW_MAIL_DIR}/core/NoteSend.cpp
  ${GW_MAIL_DIR}/core/SmtpClient.cpp
  ${GW_MAIL_DIR}/core/SmtpCodes.cpp
  ${GW_MAIL_DIR}/core/SmtpReply.cpp
)
target_include_directories(gw_mail_core PUBLIC ${GW_MAIL_DIR}/core)
target_link_libraries(gw_mail_core PUBLIC gw_shell_core gw_items_core Qt6::Core PRIVATE CURL::libcurl)
gw_warnings(gw_mail_core)

if(EXISTS ${GW_MAIL_DIR}/tests/mail.cmake)
  include(${GW_MAIL_DIR}/tests/mail.cmake)
endif()

# The command-line commands; gw_cli links this library and provides CommandLine.h.
add_library(gw_mail_cli STATIC ${GW_MAIL_DIR}/cli/MailCommands.cpp)
target_include_directories(gw_mail_cli PRIVATE ${CMAKE_SOURCE_DIR}/app/main/cli)
target_link_libraries(gw_mail_cli PUBLIC gw_mail_core gw_items_core gw_shell_core Qt6::Core)
gw_warnings(gw_mail_cli)
set_property(GLOBAL APPEND PROPERTY GW_CLI_LIBS gw_mail_cli)

# The note window and the note commands.
add_library(gw_mail_ui STATIC ${GW_MAIL_DIR}/ui/MainWindowNotes.cpp ${GW_MAIL_DIR}/ui/NoteWindow.cpp)
target_include_directories(gw_mail_ui PUBLIC ${GW_MAIL_DIR}/ui)
target_link_libraries(gw_mail_ui PUBLIC gw_mail_core gw_items_ui gw_shell_ui Qt6::Widgets)
gw_warnings(gw_mail_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_mail_ui)

# Benchmark, run by hand (build/bench/mail_note_bench): composing a note.
add_executable(mail_note_bench ${GW_MAIL_DIR}/bench/NoteBench.cpp)
target_link_libraries(mail_note_bench PRIVATE gw_mail_core)
gw_warnings(mail_note_bench)
set_target_properties(mail_note_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
