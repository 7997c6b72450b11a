# The item page reader under libFuzzer.
include(${CMAKE_CURRENT_LIST_DIR}/status_pages_lib.cmake.inc)
gw_add_fuzzer(NAME fuzz_status_item_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzItemPage.cpp
  LIBS gw_status_pages_fuzzed MIN_COUNTERS 600)
