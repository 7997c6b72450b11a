// Requests on result sets: column binding, description, fetching and SQLGetData.
#include <algorithm>
#include <cstring>

#include "ExecSession.h"

namespace qn::exec {

namespace {

// Passes any type other than SQL_C_DEFAULT through unchanged. For SQL_C_DEFAULT, it asks the back
// end for the column's SQL type and maps it with defaultCType. If the attribute call leaves
// sqlType untouched, the mapping starts from SQL_CHAR.
int16_t resolveCType(Statement& st, int16_t column, int16_t cType) {
  if (cType != SQL_C_DEFAULT) return cType;
  SQLLEN sqlType = SQL_CHAR;
  SQLColAttributes(st.h(), SQLUSMALLINT(column), SQL_COLUMN_TYPE, nullptr, 0, nullptr, &sqlType);
  return defaultCType(int16_t(sqlType));
}

// Binds (or, without data and indicator, unbinds) one column at the back end.
int16_t bindColumn(ExecSession& s, Statement& st, int16_t column, int16_t cType, bool hasData,
                   int32_t bufferLength, bool hasIndicator, bool usable) {
  // Negative column numbers are refused before anything is erased or bound. Column 0 goes on to
  // the back end like any other column.
  if (column < 0) return ExecSession::fail(st.errors, "S1002", "Invalid column number.");
  // The learned SQLGetData entry for the column is forgotten before binding, even when the bind
  // then fails.
  st.learned.erase(uint16_t(column));
  // While blocks are read the back end stays bound to them; the binding is kept for
  // when the result ends.
  const bool atBackEnd = !st.bulkArray.active;
  // With neither a data area nor an indicator area this is an unbind: the back end gets a null
  // buffer. The local entry is erased only when that call succeeded, or when it was skipped during
  // block reads.
  if (!hasData && !hasIndicator) {
    int16_t code = atBackEnd
                       ? s.record(SQLBindCol(st.h(), SQLUSMALLINT(column), SQL_C_CHAR, nullptr, 0, nullptr), st)
                       : int16_t(SQL_SUCCESS);
    if (backend::succeeded(code)) st.columns.erase(uint16_t(column));
    return code;
  }
  Binding b;
  b.hasData = hasData;
  b.hasIndicator = hasIndicator;
  b.usable = usable;
  // SQL_C_DEFAULT is resolved here, so the stored binding always holds a concrete C type.
  b.cType = resolveCType(st, column, cType);
  int32_t fixed = fixedLength(b.cType);
  // A type with a fixed length ignores the client's length. Otherwise the client's length is used,
  // with negatives clamped to 0: a type whose fixedLength is 0, bound with length -5, gets
  // bufferLength 0.
  b.bufferLength = fixed ? fixed : std::max(bufferLength, 0);
  // Storage for st.rowsetSize rows is reserved before its data pointer, stride and indicator
  // pointer are handed to SQLBindCol.
  s.reserve(b, st.rowsetSize);
  int16_t code = atBackEnd ? s.record(SQLBindCol(st.h(), SQLUSMALLINT(column), b.cType, b.dataPointer(),
                                                 SQLLEN(b.stride()), b.indicatorPointer()),
                                      st)
                           : int16_t(SQL_SUCCESS);
  // Only a successful bind replaces the column's entry. On failure, any earlier binding stays in
  // st.columns.
  if (backend::succeeded(code)) st.columns[uint16_t(column)] = std::move(b);
  return code;
}

// Reads the column, C type, data area, length, indicator area and usable flag, in that order.
// Whether the two areas are present, not their contents, decides between binding and unbinding.
// After success the statement is marked as locally bound and recomputeCache runs against the new
// bindings.
int16_t bindCol(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  int16_t column = in.getShort();
  int16_t cType = in.getShort();
  OutArea buffer = in.getOut(tag::OutBinary);
  int32_t bufferLength = in.getLong();
  OutArea indicator = in.getOut(tag::OutLong);
  int16_t usable = in.getShort();
  int16_t code = bindColumn(s, st, column, cType, buffer.present, bufferLength, indicator.present, usable != 0);
  if (backend::succeeded(code)) {
    st.localBindings = true;
    recomputeCache(s, st);
  }
  return code;
}

// The client's whole column table at once (deferred binding): 36-byte entries.
int16_t bindBlock(ExecSession& s, ItemReader& in, ItemWriter&) {
  Statement& st = s.statement(in);
  int16_t count = in.getShort();
  auto table = in.getBinary().value_or(std::vector<uint8_t>());
  // The table must hold exactly count entries. A negative count or a size mismatch throws
  // MalformedRequest instead of returning an ODBC error; for example, count 3 needs 108 bytes.
  if (count < 0 || table.size() != size_t(count) * 36) throw MalformedRequest("bind block of wrong size");
  // Entry i of the table binds column i, starting from 0.
  for (int16_t column = 0; column < count; ++column) {
    const uint8_t* e = table.data() + size_t(column) * 36;
    // Within an entry, the 32-bit word at offset 0 flags data, offset 4 holds the length, offset 8
    // flags the indicator and offset 24 the usable flag.
    bool hasData = readU32(e) != 0;
    bool hasIndicator = readU32(e + 8) != 0;
    // An entry with neither area, for a column that has no binding, is skipped, so unbind calls
    // reach the back end only for bound columns.
    if (!hasData && !hasIndicator && !st.columns.count(uint16_t(column))) continue;
    auto length = int32_t(readU32(e + 4));
    // The C type is the little-endian 16-bit value in bytes 32 and 33.
    auto cType = int16_t(uint16_t(e[32] | e[33] << 8));
    int16_t code = bindColumn(s, st, column, cType, hasData, length, hasIndicator, readU32(e + 24) != 0);
    // The first failing column stops the loop. Columns before it stay bound, and neither
    // localBindings nor recomputeCache is touched.
    if (!backend::succeeded(code)) return code;
  }
  st.localBindings = true;
  recomputeCache(s, st);
  return SQL_SUCCESS;
}

int16_t describeCol(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t column = in.getShort();
  OutArea nameArea = in.getOut(tag::OutString);
  int16_t capacity = in.getShort();
  OutArea nameLength = in.getOut(tag::OutShort);
  OutArea sqlType = in.getOut(tag::OutShort);
  OutArea precision = in.getOut(tag::OutLong);
  OutArea scale = in.getOut(tag::OutShort);
  OutArea nullable = in.getOut(tag::OutShort);
  // The name may use the smaller of the client's stated capacity and its area. Without a name
  // area, room is 0.
  int64_t room = nameArea.present ? std::min<int64_t>(capacity, nameArea.capacity) : 0;
  ColumnDescription d = describeColumn(st, SQLUSMALLINT(column));
  int16_t code = s.record(d.rc, st);
  if (!backend::succeeded(code)) return code;
  if (nameArea.present) out.putStringFitting(d.name, room);
  // A name exactly room long is also flagged as truncated, because room includes the terminator:
  // with room 10, a 10-character name is reported as 01004.
  if (nameArea.present && int64_t(d.name.size()) >= room) {
    st.errors.push_back({"01004", 0, std::string(kServerErrorPrefix) + "Data truncated."});
    code = SQL_SUCCESS_WITH_INFO;
  }
  // The reported name length is the full length, capped at 32767 to fit a short, not the length
  // actually sent.
  SQLSMALLINT len = SQLSMALLINT(std::min<size_t>(d.name.size(), 32767));
  SQLSMALLINT type = d.sqlType, digits = d.scale, nulls = d.nullable;
  SQLULEN size = d.precision;
  if (nameLength.present) out.putShort(len);
  if (sqlType.present) out.putShort(type);
  // Precision above 0x7FFFFFFF is clamped so that it fits the 32-bit reply.
  if (precision.present) out.putLong(int32_t(std::min<SQLULEN>(size, 0x7FFFFFFF)));
  if (scale.present) out.putShort(digits);
  if (nullable.present) out.putShort(nulls);
  return code;
}

int16_t colAttributes(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t column = in.getShort();
  int16_t descriptor = in.getShort();
  OutArea textArea = in.getOut(tag::OutString);
  int16_t bufferLength = in.getShort();
  OutArea length = in.getOut(tag::OutShort);
  OutArea number = in.getOut(tag::OutLong);
  int64_t room = textArea.present ? std::min<int64_t>(bufferLength, textArea.capacity) : 0;
  // The text buffer has 8 zeroed bytes beyond room, so strnlen finds an end even when the back end
  // fills room completely.
  std::vector<char> text(size_t(std::max<int64_t>(room, 0)) + 8, 0);
  SQLSMALLINT len = 0;
  SQLLEN value = 0;
  // An ODBC 3 field goes to the back end's ODBC 3 call: through the 2.x one the driver
  // manager answers some (SQL_DESC_OCTET_LENGTH) with their nearest 2.x code.
  const bool odbc3Field = descriptor >= SQL_DESC_COUNT;
  // Both calls take the same argument list here, so one call expression serves whichever function
  // is chosen.
  auto ask = odbc3Field ? SQLColAttribute : SQLColAttributes;
  int16_t code = s.record(ask(st.h(), SQLUSMALLINT(column), SQLUSMALLINT(descriptor), text.data(),
                              SQLSMALLINT(std::max<int64_t>(room, 0)), &len, &value), st);
  if (!backend::succeeded(code)) return code;
  // Answers for both the 2.x and the ODBC 3 type descriptors pass through narrowTextType with the
  // statement's wideTypes setting.
  if (descriptor == SQL_COLUMN_TYPE || descriptor == SQL_DESC_TYPE) value = narrowTextType(SQLSMALLINT(value), st.wideTypes);
  // Text is sent only for a positive bufferLength. Its length is measured with strnlen, so it
  // stops at the first zero byte, not at len.
  if (textArea.present && bufferLength > 0)
    out.putStringFitting(std::string(text.data(), strnlen(text.data(), text.size())), room);
  if (length.present) out.putShort(len);
  if (number.present) out.putLong(int32_t(value));
  return code;
}

int16_t fetch(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  // Columns are prepared for st.rowsetSize rows before every fetch. A failure there is recorded
  // and returned without fetching.
  SQLRETURN rc = prepareColumns(s, st, st.rowsetSize);
  if (!backend::succeeded(rc)) return s.record(rc, st);
  int16_t code = s.record(fetchScroll(st, SQL_FETCH_NEXT, 0), st);
  // On success, the bound rows are written first and cacheStep adds its items after them. kNoData
  // ends the result: the cache is recomputed and output parameters are sent. Any other failure
  // sends no items.
  if (backend::succeeded(code)) {
    writeBoundItems(st.columns, st.rowsetSize, out);
    cacheStep(s, st, out);
  } else if (code == kNoData) {
    recomputeCache(s, st);
    writeOutputParameters(st, out);
  }
  return code;
}

int16_t extendedFetch(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t type = in.getShort();
  int32_t row = in.getLong();
  OutArea rowCount = in.getOut(tag::OutLong);
  OutArea status = in.getOut(tag::OutBinary);
  SQLRETURN rc = prepareColumns(s, st, st.rowsetSize);
  if (!backend::succeeded(rc)) return s.record(rc, st);
  int16_t code = s.record(fetchScroll(st, type, SQLLEN(row)), st);
  // Errors other than kNoData return with no items. kNoData still goes on to send the statuses and
  // output parameters.
  if (!backend::succeeded(code) && code != kNoData) return code;
  // The fetched row count is left out at the end of the data.
  if (rowCount.present && code != kNoData) out.putLong(int32_t(st.rowsFetched));
  if (status.present) {
    const auto& statuses = st.rowStatus;
    // Each row status becomes two bytes via writeU16, and the block is cut to the client's area.
    // For example, a rowset of 10 yields 20 bytes, of which 16 are sent if the area holds 16.
    std::vector<uint8_t> bytes(statuses.size() * 2);
    for (size_t i = 0; i < statuses.size(); ++i) writeU16(&bytes[i * 2], statuses[i]);
    out.putBinary(bytes.data(), std::min<size_t>(bytes.size(), status.capacity));
  }
  if (code == kNoData) {
    recomputeCache(s, st);
    writeOutputParameters(st, out);
  } else {
    writeBoundItems(st.columns, st.rowsetSize, out);
    cacheStep(s, st, out);
  }
  return code;
}

// Bytes of a SQLGetData result worth sending: the value and its terminator,
// within the caller's buffer.
size_t validBytes(int16_t cType, SQLLEN indicator, size_t capacity) {
  // A type with a fixed length sends that length, and a type with a storage size sends that size,
  // each cut to capacity.
  if (int32_t fixed = fixedLength(cType)) return std::min<size_t>(size_t(fixed), capacity);
  if (size_t storage = storageSize(cType)) return std::min(storage, capacity);
  if (indicator < 0) return capacity;  // no total known: the buffer is full
  size_t n = size_t(indicator);
  // Otherwise the value is sent with its terminator. For example, indicator 5 sends 6 bytes for
  // SQL_C_CHAR and 7 for SQL_C_WCHAR, and 5 for other types, each cut to capacity.
  if (cType == SQL_C_CHAR) n += 1;
  else if (cType == SQL_C_WCHAR) n += 2;
  return std::min(n, capacity);
}

int16_t getData(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t column = in.getShort();
  int16_t cType = resolveCType(st, column, in.getShort());
  OutArea buffer = in.getOut(tag::OutBinary);
  int32_t bufferLength = in.getLong();
  OutArea indicatorArea = in.getOut(tag::OutLong);
  int32_t fixed = fixedLength(cType);
  // The shape of this SQLGetData call is passed to learnGetData before the call. It uses the fixed
  // length when the type has one.
  learnGetData(s, st, column, cType, fixed ? fixed : bufferLength);
  size_t capacity = buffer.present ? std::min<size_t>(size_t(std::max(bufferLength, 0)), buffer.capacity) : 0;
  // The reply must fit one message; longer values arrive over several calls.
  capacity = std::min<size_t>(capacity, s.maxMessage() > 128 ? s.maxMessage() - 128 : 0);
  // room never falls below storageSize, so a fixed-size type gets its full buffer even when
  // capacity is smaller. For example, with maxMessage 4096, capacity is at most 3968; a limit of
  // 128 or less makes it 0.
  size_t room = std::max(capacity, storageSize(cType));
  // 8 zeroed bytes past room are kept as slack beyond what the back end is told it may write.
  std::vector<uint8_t> data(room + 8, 0);
  SQLLEN indicator = 0;
  int16_t code = s.record(SQLGetData(st.h(), SQLUSMALLINT(column), cType, data.data(), SQLLEN(room),
                                     &indicator), st);
  if (!backend::succeeded(code)) return code;
  // A NULL value with no indicator area becomes the 22002 error, raised after the back end call
  // itself succeeded.
  if (!indicatorArea.present && indicator == SQL_NULL_DATA)
    return ExecSession::fail(st.errors, "22002", "Indicator variable required but not supplied.");
  // The indicator is clamped into plus or minus 0x7FFFFFFF for the 32-bit reply. SQL_NULL_DATA and
  // other small negative codes pass through unchanged.
  if (indicatorArea.present) out.putLong(int32_t(std::max<SQLLEN>(std::min<SQLLEN>(indicator, 0x7FFFFFFF), -0x7FFFFFFF)));
  // A fixed-size value is whole whatever length its driver reports (some report 0).
  bool fixedSize = storageSize(cType) > 0;
  // Data is sent when the client has a buffer of at least 1 byte and any of these holds: there is
  // no indicator area, the indicator shows at least one byte, or the type is fixed-size and not
  // NULL. So an empty character value, with indicator 0, sends no data item.
  if (buffer.present && bufferLength >= 1 &&
      (!indicatorArea.present || indicator >= 1 || (fixedSize && indicator >= 0)))
    out.putBinary(data.data(), validBytes(cType, indicator, capacity));
  return code;
}

int16_t moreResults(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int16_t code = s.record(SQLMoreResults(st.h()), st);
  // catalogResult is cleared whatever SQLMoreResults returns.
  st.catalogResult = false;
  // A new result sends its description, the row counter and output parameters, in that order.
  // kNoData sends only the output parameters.
  if (backend::succeeded(code)) {
    writeDescribeBlock(s, st, out);
    writeRowCounter(st, out);
    writeOutputParameters(st, out);
  } else if (code == kNoData) {
    writeOutputParameters(st, out);
  }
  return code;
}

}  // namespace

// Maps wire request numbers to these handlers. Assigning a number again replaces its earlier
// handler.
void registerResultRequests(std::map<int, RequestFn>& t) {
  t[4] = bindCol;
  t[123] = bindBlock;
  t[6] = colAttributes;
  t[8] = describeCol;
  t[13] = fetch;
  t[43] = getData;
  t[59] = extendedFetch;
  t[61] = moreResults;
}

}  // namespace qn::exec
