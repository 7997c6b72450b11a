# The sellers list reader under libFuzzer.
include(${CMAKE_CURRENT_LIST_DIR}/status_pages_lib.cmake.inc)
gw_add_fuzzer(NAME fuzz_status_sellers_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzSellersList.cpp
  LIBS gw_status_pages_fuzzed MIN_COUNTERS 600)
