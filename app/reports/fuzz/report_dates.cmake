# The report's date readers under libFuzzer (GW_FUZZ builds only): the dates of the command
# line and the window, and the stored dates read straight from a database file.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(gw_report_dates_fuzzed STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../core/ReportIndexes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../core/SalesReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../core/StoredValues.cpp
)
target_include_directories(gw_report_dates_fuzzed PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../core)
target_link_libraries(gw_report_dates_fuzzed PUBLIC gw_items_tools gw_items_core Qt6::Core)
gw_warnings(gw_report_dates_fuzzed)
gw_add_fuzzer(NAME fuzz_report_dates SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzReportDates.cpp
  LIBS gw_report_dates_fuzzed MIN_COUNTERS 300)
