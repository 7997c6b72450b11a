// The connect prompt of SQLDriverConnect: the setup library's dialog, loaded only when
// an application gives a window, so the driver itself never needs a user interface.
#pragma once

#include "Records.h"

#include <string>

namespace qn::odbc {

// What the connect string and the data source gave, completed by the user.
struct PromptValues {
    std::string user, password, allowGetData, allowDataDict;
};

// Shows the connect dialog on the connection's values; false when the user cancelled
// or no dialog could be shown. `input` tells which values the string gave.
bool promptForConnection(void *window, const std::string &input, Connection &conn, PromptValues &values);

// Path of the setup library: $QUILLNET_SETUP, else libquillnetsetup.so beside the driver.
std::string setupLibraryPath();

} // namespace qn::odbc
