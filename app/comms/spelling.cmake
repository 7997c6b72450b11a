# Spell checking: the checker on Hunspell with the seller's user dictionary and the run of a
# window's texts (gw_spelling_core), the correction dialog, the three windows' runs and the
# underlining as one types (gw_spelling_ui), and the "spell" command (gw_spelling_cli).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GW_HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
set(GW_SPELLING_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_spelling_core STATIC
  ${GW_SPELLING_DIR}/core/SpellChecker.cpp
  ${GW_SPELLING_DIR}/core/SpellRun.cpp
  ${GW_SPELLING_DIR}/core/SpellWords.cpp
  ${GW_SPELLING_DIR}/core/UserDictionary.cpp
)
target_include_directories(gw_spelling_core PUBLIC ${GW_SPELLING_DIR}/core)
target_link_libraries(gw_spelling_core PUBLIC gw_shell_core gw_items_tools Qt6::Core PRIVATE PkgConfig::GW_HUNSPELL)
gw_warnings(gw_spelling_core)

gw_add_test(NAME spelling_core_test
  SOURCES ${GW_SPELLING_DIR}/tests/SpellWordsTest.cpp ${GW_SPELLING_DIR}/tests/SpellCheckerTest.cpp
          ${GW_SPELLING_DIR}/tests/SpellRunTest.cpp
  LIBS gw_spelling_core gw_test_support GTest::gtest GTest::gtest_main
  TIMEOUT 120)

# The "spell" command, added to the dispatcher by app/main/cli (which links this).
add_library(gw_spelling_cli STATIC ${GW_SPELLING_DIR}/cli/SpellCommands.cpp)
target_include_directories(gw_spelling_cli PRIVATE ${CMAKE_SOURCE_DIR}/app/main/cli)
target_link_libraries(gw_spelling_cli PUBLIC gw_spelling_core gw_items_core Qt6::Core)
gw_warnings(gw_spelling_cli)
set_property(GLOBAL APPEND PROPERTY GW_CLI_LIBS gw_spelling_cli)

if(NOT GW_FUZZ)
  add_library(gw_spelling_ui STATIC
    ${GW_SPELLING_DIR}/ui/MainWindowSpelling.cpp
    ${GW_SPELLING_DIR}/ui/SpellDialog.cpp
    ${GW_SPELLING_DIR}/ui/SpellHighlighter.cpp
    ${GW_SPELLING_DIR}/ui/SpellWindows.cpp
  )
  target_include_directories(gw_spelling_ui PUBLIC ${GW_SPELLING_DIR}/ui)
  target_link_libraries(gw_spelling_ui PUBLIC gw_spelling_core gw_listing_ui gw_items_ui gw_shell_core Qt6::Widgets)
  gw_warnings(gw_spelling_ui)
  set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_spelling_ui)
  # The note window's command and underlining come from here.
  target_link_libraries(gw_mail_ui PUBLIC gw_spelling_ui)

  gw_add_test(NAME spelling_window_test
    SOURCES ${GW_SPELLING_DIR}/tests/SpellWindowsTest.cpp
    LIBS gw_spelling_ui gw_mail_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
    TIMEOUT 120)
  target_include_directories(spelling_window_test PRIVATE ${CMAKE_SOURCE_DIR}/app/items/tests)
  target_compile_definitions(spelling_window_test PRIVATE GW_LISTING_DATA="${CMAKE_SOURCE_DIR}/app/listing/data")

  add_executable(spelling_bench ${GW_SPELLING_DIR}/bench/spelling_bench.cpp)
  target_link_libraries(spelling_bench PRIVATE gw_spelling_ui)
  gw_warnings(spelling_bench)
  set_target_properties(spelling_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

  # Pictures of the underlined description and the dialog (run under xvfb-run).
  add_executable(spelling_screens ${GW_SPELLING_DIR}/tools/spelling_screens.cpp)
  target_link_libraries(spelling_screens PRIVATE gw_spelling_ui)
  gw_warnings(spelling_screens)
  set_target_properties(spelling_screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

if(NOT GW_FUZZ)
  gw_add_test(NAME spelling_cli_test
    SOURCES ${GW_SPELLING_DIR}/tests/SpellCommandTest.cpp
    LIBS gw_items_core Qt6::Core GTest::gtest GTest::gtest_main
    TIMEOUT 120)
  target_compile_definitions(spelling_cli_test PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}")
  target_include_directories(spelling_cli_test PRIVATE ${CMAKE_SOURCE_DIR}/app/shell/tests/support
    ${CMAKE_SOURCE_DIR}/app/items/tests)
  add_dependencies(spelling_cli_test gavwis2)
endif()
