#pragma once
// One add function per area; each lives beside the commands it adds.

namespace gw::cli {

class Dispatcher;

void addProgramCommands(Dispatcher& d);  // calls every add function below
void addInfoCommands(Dispatcher& d);
void addItemCommands(Dispatcher& d);
void addListingCommands(Dispatcher& d);
void addStatusCommands(Dispatcher& d);  // app/market/cli
void addReportCommands(Dispatcher& d);   // app/reports: todo, report
void addMailCommands(Dispatcher& d);  // app/comms/cli
void addFtpCommands(Dispatcher& d);      // app/comms: upload, remove-images
void addEndCommands(Dispatcher& d);      // app/comms: end
void addSpellCommands(Dispatcher& d);    // app/comms: spell

}  // namespace gw::cli
