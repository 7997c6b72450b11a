# The leave-feedback form fill under libFuzzer (GW_FUZZ builds only; QtCore only).
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(gw_leave_form_fuzzed STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../core/LeaveForm.cpp
  ${CMAKE_SOURCE_DIR}/app/listing/core/ListingText.cpp
  ${CMAKE_SOURCE_DIR}/app/shell/core/Helpers.cpp
  ${CMAKE_SOURCE_DIR}/app/shell/core/Prompt.cpp)
target_include_directories(gw_leave_form_fuzzed PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../core
  ${CMAKE_SOURCE_DIR}/app/listing/core ${CMAKE_SOURCE_DIR}/app/shell)
target_link_libraries(gw_leave_form_fuzzed PUBLIC Qt6::Core)
target_compile_options(gw_leave_form_fuzzed PRIVATE -fsanitize=fuzzer-no-link)
gw_warnings(gw_leave_form_fuzzed)
gw_add_fuzzer(NAME fuzz_leave_form SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzLeaveForm.cpp
  LIBS gw_leave_form_fuzzed MIN_COUNTERS 60)
