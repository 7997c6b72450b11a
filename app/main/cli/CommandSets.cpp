#include "CommandSets.h"

namespace gw::cli {

void addProgramCommands(Dispatcher& d)
{
    addInfoCommands(d);
    addItemCommands(d);
}

}  // namespace gw::cli
