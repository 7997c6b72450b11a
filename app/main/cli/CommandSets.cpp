#include "CommandSets.h"

namespace gw::cli {

void addProgramCommands(Dispatcher& d)
{
    addInfoCommands(d);
}

}  // namespace gw::cli
