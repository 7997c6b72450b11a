// ConfigDSN's attribute list and the data source keys of ODBC.INI.
#pragma once

#include "SetupRecord.h"

#include <string>

namespace qn::setup {

// Fills `record` from "key=value\0...\0\0"; unknown keywords and keywords of 16
// characters or more are ignored. A null list leaves the record as it is.
void parseAttributes(const char *attributes, SetupRecord &record);

// The slot a keyword names (without regard to case), or -1.
int slotOfKeyword(const std::string &keyword);

// Key names in the order a data source is written.
struct KeyOrder {
    const char *key;
    Slot slot;
};
extern const KeyOrder kWriteOrder[13];

} // namespace qn::setup
