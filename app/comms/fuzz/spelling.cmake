# The spelling word splitter and the user dictionary reader under libFuzzer (GW_FUZZ builds
# only; QtCore only).
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(gw_spelling_fuzzed STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../core/SpellWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../core/UserDictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../items/core/SafeFile.cpp)
target_include_directories(gw_spelling_fuzzed PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../core
  ${CMAKE_CURRENT_LIST_DIR}/../../items/core)
target_link_libraries(gw_spelling_fuzzed PUBLIC Qt6::Core)
target_compile_options(gw_spelling_fuzzed PRIVATE -fsanitize=fuzzer-no-link)
gw_warnings(gw_spelling_fuzzed)
gw_add_fuzzer(NAME fuzz_spelling SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzSpelling.cpp
  LIBS gw_spelling_fuzzed MIN_COUNTERS 100)
