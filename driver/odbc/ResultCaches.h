// The GetData cache, bulk reading and deferred binding: three ways of moving result
// data in fewer round trips. The server keeps the same rules, so both sides agree on
// every block's layout.
#pragma once

#include "Records.h"

namespace qn::odbc {

enum CacheState : int { kCacheOff = -1, kCacheArmed = 0, kCacheLearning = 1, kCacheActive = 2, kCacheExhausted = 3 };

// Every bound column's buffer passed its pointer check; otherwise message 31.
bool boundColumnsUsable(Statement &stmt);

void recomputeCache(Statement &stmt);
// After a successful fetch; reads the cache block when the cache is active. Never
// fails the fetch: a broken block turns the cache off.
void cacheStep(Statement &stmt);
// A fetch failed: an active cache has nothing for this row.
void exhaustCache(Statement &stmt);
// True when the cache answered (or learned and must still go to the server: false).
bool serveFromCache(Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER data, SQLLEN length,
                    SQLLEN *indicator, SQLRETURN &rc);
// Forgets a column's SQLGetData record, as the server does when the column is bound.
void forgetLearned(Statement &stmt, SQLUSMALLINT column);

void resetBulk(Statement &stmt);
void updateBulkState(Statement &stmt, SQLRETURN code);
// True when bulk reading answered the fetch with `rc`.
bool bulkFetch(Statement &stmt, SQLRETURN &rc);
// Whether the server is still on the block's last row with the rest of this value unread.
bool bulkRestAtServer(const Statement &stmt, SQLUSMALLINT column, SQLSMALLINT cType);
// SQLSetPos on the row a block served; false when the block cannot answer it.
bool bulkSetPos(Statement &stmt, SQLUSMALLINT row, SQLUSMALLINT operation, SQLUSMALLINT lock, SQLRETURN &rc);

// Lays the rows of a compact block (each value only its used bytes) out at `stride`
// bytes each into `out` (rows × stride bytes); the number of rows it held whole.
std::uint32_t unpackCompactBlock(const unsigned char *in, std::size_t size, std::uint32_t rows,
                                 const std::vector<Statement::BulkColumn> &columns, std::uint32_t stride,
                                 unsigned char *out);

// Sends pending deferred bindings; SQL_SUCCESS when the fetch may go on.
SQLRETURN sendDeferredBindings(Statement &stmt);

} // namespace qn::odbc
