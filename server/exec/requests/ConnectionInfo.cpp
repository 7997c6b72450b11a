/*
 * Builds the two binary blocks a client gets after a successful connect: a 100-byte function
 * bitmap and a 76-byte information block, both filled from the back-end connection's
 * SQLGetFunctions and SQLGetInfo answers. writeConnectBlocks appends each one only when the
 * session's granted options carry its bit, always the bitmap before the block. infoTypeRefused
 * names the information types whose answer is a server handle.
 */
#include "requests/ConnectionInfo.h"

#include <cstring>

#include "driver/wire/InfoBlockLayout.h"

namespace qn::exec {

namespace {

// Every function the client library exports (ODBC 2 numbering).
bool exportedByClient(int n) {
  return (n >= 1 && n <= 21) || n == 23 || (n >= 40 && n <= 56) || (n >= 58 && n <= 70) ||
         n == 72;
}

// Calls the client answers on its own or by its own requests whatever the back end has.
bool answeredByClient(int n) {
  return n == SQL_API_SQLALLOCCONNECT || n == SQL_API_SQLALLOCENV || n == SQL_API_SQLALLOCSTMT ||
         n == SQL_API_SQLCONNECT || n == SQL_API_SQLDISCONNECT || n == SQL_API_SQLERROR ||
         n == SQL_API_SQLFREECONNECT || n == SQL_API_SQLFREEENV || n == SQL_API_SQLFREESTMT ||
         n == SQL_API_SQLDRIVERCONNECT || n == SQL_API_SQLBROWSECONNECT ||
         n == SQL_API_SQLGETFUNCTIONS || n == SQL_API_SQLGETINFO;
}

}  // namespace

bool infoTypeRefused(int16_t infoType) {
  return infoType == SQL_DRIVER_HDBC || infoType == SQL_DRIVER_HENV ||
         infoType == SQL_DRIVER_HSTMT || infoType == SQL_DRIVER_HLIB ||
         infoType == SQL_DRIVER_HDESC;
}

// When SQLGetFunctions fails, every entry stays 0, and entry 0 is never set. Function n is marked
// only when the client exports it and either answers it itself or the server handles request n and
// the back end supports it; for n = 40, that needs handlesRequest(40) and supported[40].
std::array<uint8_t, 100> functionBitmap(ExecSession& session) {
  std::array<uint8_t, 100> bitmap{};
  SQLUSMALLINT supported[100] = {};
  if (!backend::succeeded(SQLGetFunctions(session.backend().dbc(), SQL_API_ALL_FUNCTIONS, supported)))
    return bitmap;
  for (int n = 1; n < 100; ++n)
    bitmap[size_t(n)] = exportedByClient(n) && (answeredByClient(n) || (handlesRequest(n) && supported[n]));
  return bitmap;
}

std::array<uint8_t, 76> infoBlock(ExecSession& session) {
  std::array<uint8_t, 76> block{};
  // mask gets one bit per field the back end answered; flags gets a valid bit per answered flag
  // and a value bit when it is 'Y'.
  uint32_t mask = 0, flags = 0;
  SQLHDBC dbc = session.backend().dbc();
  for (const auto& n : info::kNumbers) {
    SQLUINTEGER value = 0;
    SQLUSMALLINT small = 0;
    SQLPOINTER target = n.width == 4 ? static_cast<SQLPOINTER>(&value) : &small;
    // A failed information type leaves its bytes zero and its mask bit clear.
    if (!backend::succeeded(SQLGetInfo(dbc, n.type, target, SQLSMALLINT(n.width), nullptr))) continue;
    if (n.width == 4) {
      writeU32(block.data() + n.offset, value);
    } else {
      // With a configured limit, the back end's 0 (no limit) or anything above it becomes the
      // limit: 0 or 100 with a limit of 10 both give 10.
      if (n.type == SQL_ACTIVE_STATEMENTS && session.limits().maxStatements &&
          (small == 0 || small > session.limits().maxStatements))
        small = SQLUSMALLINT(session.limits().maxStatements);
      writeU16(block.data() + n.offset, small);
    }
    mask |= n.bit;
  }
  char text[8] = {};
  SQLSMALLINT length = 0;
  // The quote text is copied without a terminator only when it is shorter than its field; the
  // zeroed block supplies the rest.
  if (backend::succeeded(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length)) &&
      length < info::kQuoteSize) {
    std::memcpy(block.data() + info::kQuoteOffset, text, size_t(length));
    mask |= info::kQuoteBit;
  }
  for (const auto& f : info::kFlags) {
    char yn[4] = {};
    if (!backend::succeeded(SQLGetInfo(dbc, f.type, yn, sizeof yn, nullptr))) continue;
    flags |= f.validBit;
    if (yn[0] == 'Y') flags |= f.valueBit;
  }
  // The mask is written last, once every field's bit is known.
  writeU32(block.data(), mask);
  writeU32(block.data() + info::kFlagsOffset, flags);
  return block;
}

void writeConnectBlocks(ExecSession& session, ItemWriter& out) {
  uint32_t granted = session.limits().grantedOptions;
  if (granted & kOptionFunctionBitmap) {
    auto bitmap = functionBitmap(session);
    out.putBinary(bitmap.data(), bitmap.size());
  }
  if (granted & kOptionInfoBlock) {
    auto block = infoBlock(session);
    out.putBinary(block.data(), block.size());
  }
}

}  // namespace qn::exec
