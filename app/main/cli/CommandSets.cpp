#include "CommandSets.h"

namespace gw::cli {

void addProgramCommands(Dispatcher& d)
{
    addInfoCommands(d);
    addItemCommands(d);
    addListingCommands(d);
    addMailCommands(d);
}

}  // namespace gw::cli
