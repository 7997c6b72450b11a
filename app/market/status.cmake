# Start-auction form and auction status: logic, windows, command line, tests, benchmark.
set(GW_STATUS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(gw_market_status_core STATIC
  ${GW_STATUS_DIR}/core/ItemPage.cpp
  ${GW_STATUS_DIR}/core/MarketCommands.cpp
  ${GW_STATUS_DIR}/core/PageText.cpp
  ${GW_STATUS_DIR}/core/SellersList.cpp
  ${GW_STATUS_DIR}/core/StartForm.cpp
  ${GW_STATUS_DIR}/core/StatusUpdate.cpp
)
target_include_directories(gw_market_status_core PUBLIC ${GW_STATUS_DIR}/core)
target_link_libraries(gw_market_status_core PUBLIC gw_listing_core gw_items_core gw_shell_core Qt6::Core)
gw_warnings(gw_market_status_core)

if(NOT GW_FUZZ)
  gw_add_test(NAME market_status_core_test
    SOURCES ${GW_STATUS_DIR}/tests/PageReadTest.cpp ${GW_STATUS_DIR}/tests/StartFormTest.cpp
            ${GW_STATUS_DIR}/tests/StatusUpdateTest.cpp
    LIBS gw_market_status_core gw_test_support GTest::gtest GTest::gtest_main)
  target_include_directories(market_status_core_test PRIVATE ${CMAKE_SOURCE_DIR}/app/items/tests
    ${CMAKE_SOURCE_DIR}/app/listing/tests)
  target_compile_definitions(market_status_core_test PRIVATE GW_STATUS_FIXTURES="${GW_STATUS_DIR}/tests/fixtures")
endif()
