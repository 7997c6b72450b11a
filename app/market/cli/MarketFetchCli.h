#pragma once
// Commands of page retrieval and counters for the `gavwis2` dispatcher.

namespace gw::cli {

class Dispatcher;

void addMarketFetchCommands(Dispatcher& d);

} // namespace gw::cli
