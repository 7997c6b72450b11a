/*
 * Fills one dispatcher with the commands of every area by calling each area's add function in
 * turn.
 */
#include "CommandSets.h"
#include "MarketFetchCli.h"

namespace gw::cli {

void addProgramCommands(Dispatcher& d)
{
    addInfoCommands(d);
    addItemCommands(d);
    addListingCommands(d);
    addStatusCommands(d);
    addMarketFetchCommands(d);
    addReportCommands(d);
    addMailCommands(d);
    addFtpCommands(d);
    addEndCommands(d);
    addSpellCommands(d);
}

}  // namespace gw::cli
