// Answers to SQLGetInfo from the info block the server sends after connecting.
#pragma once

#include "Records.h"

namespace qn::odbc {

// True when the block answered; the value and its length are then written.
bool cachedInfo(Connection &conn, SQLUSMALLINT type, SQLPOINTER buffer, SQLSMALLINT capacity,
                SQLSMALLINT *length);
// SQL_ACTIVE_STATEMENTS: a value of 0 or above the connection's statement limit
// becomes the limit.
void applyStatementLimit(const Connection &conn, SQLPOINTER buffer, SQLSMALLINT capacity);

} // namespace qn::odbc
