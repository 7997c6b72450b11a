# The Options panel: its rules and store without a window, the window, tests and benchmark.
set(GW_OPTIONS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_options_core STATIC
  ${GW_OPTIONS_DIR}/core/OptionLists.cpp
  ${GW_OPTIONS_DIR}/core/OptionRules.cpp
  ${GW_OPTIONS_DIR}/core/OptionsMailTest.cpp
  ${GW_OPTIONS_DIR}/core/OptionsState.cpp
)
target_include_directories(gw_options_core PUBLIC ${GW_OPTIONS_DIR}/core)
target_link_libraries(gw_options_core PUBLIC gw_mail_core gw_shell_core Qt6::Core)
gw_warnings(gw_options_core)

add_library(gw_options_ui STATIC
  ${GW_OPTIONS_DIR}/ui/OptionsWindow.cpp
  ${GW_OPTIONS_DIR}/ui/OptionsTabs.cpp
)
target_include_directories(gw_options_ui PUBLIC ${GW_OPTIONS_DIR}/ui)
target_link_libraries(gw_options_ui PUBLIC gw_options_core gw_ftp_core gw_items_ui gw_shell_core Qt6::Widgets)
gw_warnings(gw_options_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_options_ui)

gw_add_test(NAME options_rules_test
  SOURCES ${GW_OPTIONS_DIR}/tests/OptionRulesTest.cpp ${GW_OPTIONS_DIR}/tests/OptionsStateTest.cpp
  LIBS gw_options_core gw_test_support GTest::gtest GTest::gtest_main)
gw_add_test(NAME options_mail_test
  SOURCES ${GW_OPTIONS_DIR}/tests/OptionsMailTestTest.cpp
  LIBS gw_options_core gw_test_support GTest::gtest GTest::gtest_main
  TIMEOUT 120)
target_compile_definitions(options_mail_test PRIVATE GW_SMTP_PEER="${GW_OPTIONS_DIR}/tests/smtp_peer.py")
gw_add_test(NAME options_window_test
  SOURCES ${GW_OPTIONS_DIR}/tests/OptionsWindowTest.cpp
  LIBS gw_options_ui gw_test_support gw_control_test_main GTest::gtest Qt6::Test
  TIMEOUT 120)
target_compile_definitions(options_window_test PRIVATE GW_SMTP_PEER="${GW_OPTIONS_DIR}/tests/smtp_peer.py")

add_executable(options_bench ${GW_OPTIONS_DIR}/bench/options_bench.cpp)
target_link_libraries(options_bench PRIVATE gw_options_ui)
gw_warnings(options_bench)
set_target_properties(options_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_compile_definitions(options_bench PRIVATE GW_PROGRAM_FOLDER="${GW_PROGRAM_DIR}")
if(TARGET cvstretch)
  add_dependencies(options_bench cvstretch)
endif()

# Pictures of every tab (run under a display of the size to check, e.g. xvfb-run).
add_executable(options_screens ${GW_OPTIONS_DIR}/tools/options_screens.cpp)
target_link_libraries(options_screens PRIVATE gw_options_ui)
gw_warnings(options_screens)
set_target_properties(options_screens PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME options_screens_check COMMAND options_screens ${CMAKE_CURRENT_BINARY_DIR}/options-screens)
set_tests_properties(options_screens_check PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
