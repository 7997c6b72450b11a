// Connection and statement options: their value types and the driver's own ones.
#pragma once

#include "Records.h"

namespace qn::odbc {

enum class OptionType { Unknown, Number, String };

// Built-in types, else the "QNET Option Types" section of QUILLNET.INI.
OptionType optionType(SQLUSMALLINT option);

SQLRETURN setConnectOption(Connection &conn, SQLUSMALLINT option, SQLULEN value);
SQLRETURN getConnectOption(Connection &conn, SQLUSMALLINT option, SQLPOINTER value);
// Sends the options set before connecting; their results do not matter.
void applyPendingOptions(Connection &conn);

// Bulk reading that the data source's key turned on gives way where it cannot serve,
// as long as no block was read for the current result: true when it was switched off.
bool bulkStepsAside(Statement &stmt);
bool bulkStepsAside(Connection &conn);

// ODBC 3 integer attributes: the value is written as wide as the data source's driver
// writes it (4 or 8 bytes), and `length` says how wide.
SQLRETURN getConnectAttribute(Connection &conn, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER *length);
SQLRETURN getStmtAttribute(Statement &stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER *length);

// Parameter-array attributes of ODBC 3: the set size and the rows-processed and status
// areas go to the server (request 64), the binding layout stays here.
SQLRETURN setParamArrayAttribute(Statement &stmt, SQLINTEGER attribute, SQLPOINTER value);

SQLRETURN setStmtOption(Statement &stmt, SQLUSMALLINT option, SQLULEN value);
SQLRETURN getStmtOption(Statement &stmt, SQLUSMALLINT option, SQLPOINTER value);

} // namespace qn::odbc
