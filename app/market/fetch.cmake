# Page retrieval (FetchPage over libcurl, the "Loading Web Page" window), counters and their
# commands.
find_package(CURL REQUIRED)

set(GW_MARKET_FETCH_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(gw_market_fetch_core STATIC
  ${GW_MARKET_FETCH_DIR}/core/Counters.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchClient.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchEvent.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchPage.cpp
  ${GW_MARKET_FETCH_DIR}/core/FetchSession.cpp
)
target_include_directories(gw_market_fetch_core PUBLIC ${GW_MARKET_FETCH_DIR}/core)
target_link_libraries(gw_market_fetch_core PUBLIC gw_listing_core gw_shell_core Qt6::Core PRIVATE CURL::libcurl)
gw_warnings(gw_market_fetch_core)

add_library(gw_market_fetch_ui STATIC
  ${GW_MARKET_FETCH_DIR}/ui/LoadWebPageWindow.cpp
  ${GW_MARKET_FETCH_DIR}/ui/MarketFetchCommands.cpp
)
target_include_directories(gw_market_fetch_ui PUBLIC ${GW_MARKET_FETCH_DIR}/ui)
target_link_libraries(gw_market_fetch_ui PUBLIC gw_market_fetch_core gw_items_ui Qt6::Widgets)
gw_warnings(gw_market_fetch_ui)
set_property(GLOBAL APPEND PROPERTY GW_APP_UI_LIBS gw_market_fetch_ui)
