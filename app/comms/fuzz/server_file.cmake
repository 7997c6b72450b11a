# The upgrade check's server-file reader under libFuzzer (GW_FUZZ builds only).
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(gw_server_file_fuzzed STATIC ${CMAKE_CURRENT_LIST_DIR}/../core/ServerFile.cpp)
target_include_directories(gw_server_file_fuzzed PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../core)
target_link_libraries(gw_server_file_fuzzed PUBLIC Qt6::Core)
target_compile_options(gw_server_file_fuzzed PRIVATE -fsanitize=fuzzer-no-link)
gw_warnings(gw_server_file_fuzzed)
gw_add_fuzzer(NAME fuzz_server_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzServerFile.cpp
  LIBS gw_server_file_fuzzed MIN_COUNTERS 60)
