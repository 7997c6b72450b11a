// Requests on statements: allocation and freeing, prepare and execute, statement
// options, cursor names and counts.
#include <algorithm>

#include "ExecSession.h"
#include "requests/Options.h"

namespace qn::exec {

namespace {

// Marks parameter status entries the back end has not written. Each execute resets every entry to
// this value before running.
constexpr SQLUSMALLINT kStatusUntouched = 0xFFFF;

// A missing string reads as empty.
std::string text(ItemReader& in) { return in.getString().value_or(""); }

// Points into the string's own buffer, so the string must outlive any call that uses the pointer.
SQLCHAR* sqlText(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

int16_t allocStmt(ExecSession& s, ItemReader& in, ItemWriter& out) {
  ErrorQueue& errors = s.connectionErrors();
  // The connection's error queue is cleared first, so only this request's errors are reported.
  errors.clear();
  // The client's handle area is read only to advance the reader. The new handle goes back as its
  // own reply item.
  in.getOut(tag::OutHstmt);
  if (!s.backend().connected()) return ExecSession::fail(errors, "08003", "Connection not open.");
  // A maxStatements of 0 means the hard limit. A nonzero setting applies only when it is below
  // kHardStatementLimit.
  size_t limit = s.limits().maxStatements ? std::min<size_t>(s.limits().maxStatements, kHardStatementLimit)
                                          : kHardStatementLimit;
  if (s.statementCount() >= limit)
    return ExecSession::fail(errors, "S1014",
                             "Maximum number of statements per connection reached on the server.");
  Statement& st = s.newStatement();
  // The statement record exists before its back end handle. If allocation fails, the record is
  // dropped again and SQL_INVALID_HANDLE is recorded on the connection as SQL_ERROR.
  SQLRETURN rc = st.handle.allocate(SQL_HANDLE_STMT, s.backend().dbc());
  if (!backend::succeeded(rc)) {
    s.recordConnection(rc == SQL_INVALID_HANDLE ? SQL_ERROR : rc);
    s.dropStatement(st.id);
    return SQL_ERROR;
  }
  // A new statement whose rowsetSize is above 1 gets its row array size set at the back end
  // straight away.
  if (st.rowsetSize > 1) setRowArraySize(st, st.rowsetSize);
  out.putHandle(tag::Hstmt, st.id);
  return int16_t(rc);
}

int16_t freeStmt(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t option = in.getShort();
  // Pending state is cleared for every option, including an out-of-range one.
  st.pending = {};
  switch (option) {
    case SQL_CLOSE: {
      // Block reads are ended and their layout cleared before the cursor is closed. Output
      // parameters are sent only if the close succeeded.
      endBulkArrays(s, st);
      st.bulkLayout.clear();
      int16_t code = s.record(SQLFreeStmt(st.h(), SQL_CLOSE), st);
      if (backend::succeeded(code)) writeOutputParameters(st, out);
      return code;
    }
    case SQL_DROP:
      // SQL_DROP ignores the close result and returns SQL_SUCCESS. Output parameters are written
      // before dropStatement, so st is not used after the record is removed.
      SQLFreeStmt(st.h(), SQL_CLOSE);
      writeOutputParameters(st, out);
      s.dropStatement(st.id);
      return SQL_SUCCESS;
    case SQL_UNBIND: {
      // While blocks are read the back end stays bound to them; the end of the result
      // gives it the statement's bindings, by then none.
      int16_t code = st.bulkArray.active ? int16_t(SQL_SUCCESS) : s.record(SQLFreeStmt(st.h(), SQL_UNBIND), st);
      if (backend::succeeded(code)) {
        // Local bindings, learned SQLGetData shapes and the localBindings flag are cleared
        // together, and only on success.
        st.columns.clear();
        st.learned.clear();
        st.localBindings = false;
      }
      return code;
    }
    case SQL_RESET_PARAMS: {
      // Output parameters are written before the reset, while st.params still holds them.
      writeOutputParameters(st, out);
      int16_t code = s.record(SQLFreeStmt(st.h(), SQL_RESET_PARAMS), st);
      if (backend::succeeded(code)) st.params.clear();
      return code;
    }
    default:
      return ExecSession::fail(st.errors, "S1092", "Option type out of range.");
  }
}

int16_t cancel(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  st.pending = {};
  return s.record(SQLCancel(st.h()), st);
}

int16_t prepare(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  std::string sql = text(in);
  // The length field after the text is read and ignored; the string's own length is used.
  in.getLong();
  return s.record(s.backend().prepare(st.h(), sql), st);
}

// Both execute forms: the text (for direct execution) is read before the parameters.
int16_t execute(ExecSession& s, ItemReader& in, ItemWriter& out, bool direct) {
  Statement& st = s.statement(in);
  std::string sql;
  if (direct) {
    sql = text(in);
    in.getLong();
  }
  // Parameters are prepared, the client's values are read into them for paramsetSize rows, and any
  // parameter whose buffer grew is rebound, in that order. A failure at any step is recorded and
  // nothing executes.
  SQLRETURN rc = prepareParameters(s, st);
  if (!backend::succeeded(rc)) return s.record(rc, st);
  readBoundItems(st.params, st.paramsetSize, in);
  rc = rebindGrownParameters(st);
  if (!backend::succeeded(rc)) return s.record(rc, st);
  // Every parameter is marked executed before the call, even if execution then fails.
  for (auto& [number, b] : st.params) b.executed = true;
  st.processed = 0;
  st.pending = {};
  // Entries the back end leaves alone stay so, and the client leaves the caller's alone.
  std::fill(st.paramStatus.begin(), st.paramStatus.end(), kStatusUntouched);
  // Direct text goes through the back end wrapper's execDirect. Prepared statements use SQLExecute
  // on the handle.
  rc = direct ? s.backend().execDirect(st.h(), sql) : SQLExecute(st.h());
  int16_t code = s.record(rc, st);
  // writeExecuteReply runs for every outcome. The row counter and the status block come after it.
  writeExecuteReply(s, st, code, out);
  // A failed array still says how far it went.
  if (code == SQL_ERROR && st.paramsetSize > 1) writeRowCounter(st, out);
  // Statuses are sent, two bytes each, only after success or SQL_ERROR. Other codes, such as
  // SQL_NEED_DATA, send none.
  if (!st.paramStatus.empty() && (backend::succeeded(code) || code == SQL_ERROR)) {
    std::vector<uint8_t> bytes(st.paramStatus.size() * 2);
    for (size_t i = 0; i < st.paramStatus.size(); ++i) writeU16(&bytes[i * 2], st.paramStatus[i]);
    out.putBinary(bytes.data(), bytes.size());
  }
  return code;
}

int16_t execDirect(ExecSession& s, ItemReader& in, ItemWriter& out) { return execute(s, in, out, true); }
int16_t executePrepared(ExecSession& s, ItemReader& in, ItemWriter& out) {
  return execute(s, in, out, false);
}

int16_t setStmtOption(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  int16_t option = in.getShort();
  auto value = in.getOptionValue();
  // The deferred-bind option never reaches the back end and always returns SQL_SUCCESS.
  if (option == kDeferredBindOption) return SQL_SUCCESS;  // the client keeps it
  // A numeric, non-negative bulk-read size is stored on the statement without any back end call.
  if (option == kBulkReadOption && !value.isString && value.number >= 0) {
    st.bulkRowset = uint32_t(value.number);
    return SQL_SUCCESS;
  }
  // Only numeric options are passed on, and the bind type option only with value 0.
  if (statementOptionKind(option, true) != OptionKind::Number || value.isString ||
      (option == kBindTypeOption && value.number != 0))
    return ExecSession::fail(st.errors, "S1C00", "Option not supported by the server.");
  // A rowset size must lie in 1..kMaxRowsetSize.
  if (option == kRowsetSizeOption && (value.number < 1 || size_t(value.number) > kMaxRowsetSize))
    return ExecSession::fail(st.errors, "S1009", "Invalid rowset size.");
  SQLRETURN rc;
  if (option == kRowsetSizeOption)
    rc = setRowArraySize(st, size_t(value.number));  // the rowset of every fetch form
  else
    rc = SQLSetStmtAttr(st.h(), SQLINTEGER(option), reinterpret_cast<SQLPOINTER>(SQLULEN(uint32_t(value.number))), 0);
  int16_t code = s.record(rc, st);
  // rowsetSize changes only after the back end accepted it. A rowset above 1 turns the cache off.
  if (backend::succeeded(code) && option == kRowsetSizeOption) {
    st.rowsetSize = size_t(value.number);
    if (st.rowsetSize > 1) st.cacheState = kCacheOff;
  }
  return code;
}

int16_t getStmtOption(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t option = in.getShort();
  OutArea area = in.getOut(tag::OutBinary);
  SQLULEN value = 0;
  int16_t code = SQL_SUCCESS;
  // An area of exactly kAttributeReadCapacity asks for the raw attribute, at whatever width the
  // back end writes. Any other area gets a 4-byte value below.
  if (area.present && area.capacity == kAttributeReadCapacity && option != kBulkReadOption) {
    if (!readableIntegerAttribute(option, true))
      return ExecSession::fail(st.errors, "S1C00", "Option not supported by the server.");
    SQLINTEGER attribute = option == kRowsetSizeOption ? SQL_ATTR_ROW_ARRAY_SIZE : SQLINTEGER(option);
    uint8_t bytes[8];
    // readWrittenWidth runs the call on the 8-byte buffer and returns how many bytes were written.
    // code receives the recorded result.
    size_t width = readWrittenWidth(
        [&](uint8_t* a) { return s.record(SQLGetStmtAttr(st.h(), attribute, a, 8, nullptr), st); }, bytes, code);
    if (backend::succeeded(code)) out.putBinary(bytes, width);
    return code;
  }
  if (option == kBulkReadOption) {
    // The bulk-read size comes from the statement, not from the back end.
    value = st.bulkRowset;
  } else if (statementOptionKind(option, false) != OptionKind::Number) {
    return ExecSession::fail(st.errors, "S1C00", "Option not supported by the server.");
  } else {
    SQLINTEGER attribute = option == kRowsetSizeOption ? SQL_ATTR_ROW_ARRAY_SIZE : SQLINTEGER(option);
    code = s.record(SQLGetStmtAttr(st.h(), attribute, &value, sizeof value, nullptr), st);
  }
  if (backend::succeeded(code) && area.present) {
    uint8_t bytes[4];
    // The value goes out as 4 bytes, cut to the area: an area of 2 gets only the first 2 bytes.
    writeU32(bytes, uint32_t(value));
    out.putBinary(bytes, std::min<size_t>(4, area.capacity));
  }
  return code;
}

int16_t paramOptions(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  int32_t size = in.getLong();
  OutArea counter = in.getOut(tag::OutLong);
  // An area for the statuses of the rows, from clients that report them.
  bool statuses = !in.atEnd() && in.getOut(tag::OutBinary).present;
  // The parameter set size must lie in 1..kMaxRowsetSize.
  if (size < 1 || size_t(size) > kMaxRowsetSize)
    return ExecSession::fail(st.errors, "S1107", "Row value out of range.");
  SQLRETURN rc = SQLSetStmtAttr(st.h(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(size)), 0);
  if (backend::succeeded(rc))
    rc = SQLSetStmtAttr(st.h(), SQL_ATTR_PARAMS_PROCESSED_PTR, counter.present ? &st.processed : nullptr, 0);
  if (backend::succeeded(rc)) {
    // paramStatus is resized before its data pointer is handed to the back end. Without a status
    // area it is left empty and the pointer is null.
    st.paramStatus.assign(statuses ? size_t(size) : 0, kStatusUntouched);
    rc = SQLSetStmtAttr(st.h(), SQL_ATTR_PARAM_STATUS_PTR, statuses ? st.paramStatus.data() : nullptr, 0);
  }
  int16_t code = s.record(rc, st);
  if (backend::succeeded(code)) {
    // paramsetSize and rowCounter change only when all three attributes were set.
    st.paramsetSize = size_t(size);
    st.rowCounter = counter.present;
  }
  return code;
}

int16_t setScrollOptions(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  int16_t concurrency = in.getShort();
  int32_t keyset = in.getLong();
  int16_t rowset = in.getShort();
  if (rowset < 1) return ExecSession::fail(st.errors, "S1107", "Row value out of range.");
  // The attributes SQLSetScrollOptions stands for in ODBC 3.
  SQLULEN cursor = SQL_CURSOR_KEYSET_DRIVEN;
  // Forward-only, static and dynamic map to their ODBC 3 cursor types. Any other value below
  // SQL_SCROLL_STATIC is refused. A positive keyset value is a keyset size and keeps the
  // keyset-driven cursor.
  if (keyset == SQL_SCROLL_FORWARD_ONLY) cursor = SQL_CURSOR_FORWARD_ONLY;
  else if (keyset == SQL_SCROLL_STATIC) cursor = SQL_CURSOR_STATIC;
  else if (keyset == SQL_SCROLL_DYNAMIC) cursor = SQL_CURSOR_DYNAMIC;
  else if (keyset < SQL_SCROLL_STATIC) return ExecSession::fail(st.errors, "S1107", "Row value out of range.");
  auto set = [&](SQLINTEGER attribute, SQLULEN value) {
    return SQLSetStmtAttr(st.h(), attribute, reinterpret_cast<SQLPOINTER>(value), 0);
  };
  // Concurrency, cursor type, keyset size and row array size are set in that order, and the first
  // failure stops the rest. Attributes set before it stay set, while rowsetSize is stored only
  // when all succeed.
  SQLRETURN rc = set(SQL_ATTR_CONCURRENCY, SQLULEN(concurrency));
  if (backend::succeeded(rc)) rc = set(SQL_ATTR_CURSOR_TYPE, cursor);
  if (backend::succeeded(rc) && keyset > 0) rc = set(SQL_ATTR_KEYSET_SIZE, SQLULEN(keyset));
  if (backend::succeeded(rc)) rc = setRowArraySize(st, size_t(rowset));
  int16_t code = s.record(rc, st);
  if (backend::succeeded(code)) st.rowsetSize = size_t(rowset);
  return code;
}

int16_t setCursorName(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  std::string name = text(in);
  // The length field is read and ignored.
  in.getShort();
  // The length passed is capped at 32767 to fit SQLSMALLINT.
  return s.record(SQLSetCursorName(st.h(), sqlText(name), SQLSMALLINT(std::min<size_t>(name.size(), 32767))), st);
}

int16_t getCursorName(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  OutArea area = in.getOut(tag::OutString);
  int16_t capacity = in.getShort();
  OutArea length = in.getOut(tag::OutShort);
  // The name is fetched into a 256-byte buffer whatever the client's capacity, then cut to the
  // client's room.
  SQLCHAR name[256] = {};
  SQLSMALLINT got = 0;
  int16_t code = s.record(SQLGetCursorName(st.h(), name, sizeof name, &got), st);
  if (!backend::succeeded(code)) return code;
  std::string value(reinterpret_cast<char*>(name));
  // room is the smaller of the stated capacity and the area. A name at least room long makes the
  // result SQL_SUCCESS_WITH_INFO.
  int64_t room = std::min<int64_t>(capacity, area.capacity);
  if (area.present && capacity > 0) out.putStringFitting(value, room);
  // got is the back end's full name length, not the number of bytes sent.
  if (length.present) out.putShort(got);
  if (area.present && int64_t(value.size()) >= room) return SQL_SUCCESS_WITH_INFO;
  return code;
}

// The three counts: the statement, an output area, and the count when it was asked for.
template <typename Count, SQLRETURN (*Call)(SQLHSTMT, Count*), uint32_t OutTag>
int16_t countRequest(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  OutArea area = in.getOut(OutTag);
  Count count = 0;
  int16_t code = s.record(Call(st.h(), &count), st);
  if (!backend::succeeded(code) || !area.present) return code;
  if (OutTag == tag::OutShort) out.putShort(int16_t(count));
  else out.putLong(int32_t(count));
  return code;
}

}  // namespace

// The three count requests share one template, differing only in counter type and reply tag.
void registerStatementRequests(std::map<int, RequestFn>& t) {
  t[3] = allocStmt;
  t[5] = cancel;
  t[11] = execDirect;
  t[12] = executePrepared;
  t[16] = freeStmt;
  t[17] = getCursorName;
  t[18] = countRequest<SQLSMALLINT, SQLNumResultCols, tag::OutShort>;
  t[19] = prepare;
  t[20] = countRequest<SQLLEN, SQLRowCount, tag::OutLong>;
  t[63] = countRequest<SQLSMALLINT, SQLNumParams, tag::OutShort>;
  t[21] = setCursorName;
  t[46] = getStmtOption;
  t[51] = setStmtOption;
  t[64] = paramOptions;
  t[69] = setScrollOptions;
}

}  // namespace qn::exec
