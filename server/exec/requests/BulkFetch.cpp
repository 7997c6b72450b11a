// Bulk reading: a block of rows per request, laid out as the client lays it out. The
// back end fills a whole block in one fetch (row-wise bound arrays), and the next
// block is read ahead right after a full one went out.
#include <algorithm>
#include <cstring>

#include "ExecSession.h"

namespace qn::exec {

namespace {

constexpr size_t kIndicator = sizeof(SQLLEN);

// Bound columns when the client has bindings, else the columns it learned to read
// with SQLGetData; each takes its indicator, code and data.
void layOutBulk(Statement& s) {
  uint32_t next = 0;
  if (s.localBindings) {
    for (auto& [number, b] : s.columns) {
      if (!b.takesPart()) continue;
      s.bulkLayout.push_back({number, next, uint32_t(b.elementSize())});
      next += 8 + uint32_t(b.elementSize());
    }
  } else {
    for (auto& [number, c] : s.learned) {
      if (!c.cached || c.length <= 0) continue;
      s.bulkLayout.push_back({number, next, uint32_t(c.length)});
      next += 8 + uint32_t(c.length);
    }
  }
  s.bulkStride = next + 2;
}

int16_t cTypeOf(Statement& s, const Statement::BulkColumn& c) {
  return s.localBindings ? s.columns[c.number].cType : s.learned[c.number].cType;
}

// Room one value takes at the back end: what the client gets, or the C type's size.
size_t areaOf(Statement& s, const Statement::BulkColumn& c) {
  return std::max<size_t>(c.length, storageSize(cTypeOf(s, c)));
}

// Binds the layout's columns row-wise to arrays of `rows` rows at the back end.
SQLRETURN bindArrays(ExecSession& session, Statement& s, size_t rows) {
  auto& a = s.bulkArray;
  a.at.clear();
  a.textTerminator.clear();
  size_t rowSize = 0;
  for (const auto& c : s.bulkLayout) {
    a.at.push_back(rowSize);
    // Bytes a value needs beyond its length, or -1 for types that are never cut.
    const int16_t cType = cTypeOf(s, c);
    a.textTerminator.push_back(fixedLength(cType) || storageSize(cType) ? -1
                               : cType == SQL_C_CHAR                    ? 1
                               : cType == SQL_C_WCHAR                   ? 2
                                                                        : 0);
    rowSize += kIndicator + ((areaOf(s, c) + 1 + kIndicator - 1) / kIndicator) * kIndicator;
  }
  if (rows && rowSize > kMaxBindingBytes / rows) throw std::bad_alloc();
  if (session.bindingBytes() + rows * rowSize > kSessionBindingBudget) throw std::bad_alloc();
  a.buffer.assign(rows * rowSize, 0);
  a.status.assign(rows, SQL_ROW_NOROW);
  a.rows = rows;
  a.rowSize = rowSize;
  SQLHSTMT h = s.h();
  SQLRETURN rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(rowSize)), 0);
  if (backend::succeeded(rc)) rc = setRowArraySize(s, rows);
  if (backend::succeeded(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, a.status.data(), 0);
  if (backend::succeeded(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &a.fetched, 0);
  s.statusArea = a.status.data();  // the ordinary fetch sets its own areas again
  a.active = true;
  for (size_t i = 0; i < s.bulkLayout.size() && backend::succeeded(rc); ++i) {
    const auto& c = s.bulkLayout[i];
    uint8_t* at = a.buffer.data() + a.at[i];
    rc = SQLBindCol(h, c.number, cTypeOf(s, c), at + kIndicator, SQLLEN(areaOf(s, c)),
                    reinterpret_cast<SQLLEN*>(at));
  }
  return rc;
}

// A value the back end had to cut: the client learns it by the column's code.
bool cut(int terminator, SQLLEN indicator, size_t length) {
  if (terminator < 0) return false;
  if (indicator == SQL_NO_TOTAL) return true;
  return indicator >= 0 && size_t(indicator) + size_t(terminator) > length;
}

int16_t rowCode(SQLUSMALLINT status) {
  switch (status) {
    case SQL_ROW_SUCCESS:
    case SQL_ROW_UPDATED:
    case SQL_ROW_ADDED:
      return SQL_SUCCESS;
    case SQL_ROW_SUCCESS_WITH_INFO:
      return SQL_SUCCESS_WITH_INFO;
    default:
      return SQL_ERROR;
  }
}

// One block of at most `rows` rows: the reply code, and the count and block items.
int16_t produceBlock(ExecSession& session, Statement& st, size_t rows, std::vector<uint8_t>& items) {
  auto& a = st.bulkArray;
  if (!a.active || a.rows != rows) {
    SQLRETURN rc = bindArrays(session, st, rows);
    if (!backend::succeeded(rc)) {
      int16_t code = session.record(rc, st);
      endBulkArrays(st);
      return code;
    }
  }
  a.fetched = 0;
  std::fill(a.status.begin(), a.status.end(), SQLUSMALLINT(SQL_ROW_NOROW));
  int16_t code = session.record(SQLFetchScroll(st.h(), SQL_FETCH_NEXT, 0), st);
  if (!backend::succeeded(code) && code != kNoData) return code;
  size_t count = code == kNoData ? 0 : std::min<size_t>(a.fetched, rows);
  std::vector<uint8_t> block(count * st.bulkStride, 0);
  bool truncated = false;
  for (size_t r = 0; r < count; ++r) {
    uint8_t* row = block.data() + r * st.bulkStride;
    const uint8_t* from = a.buffer.data() + r * a.rowSize;
    int16_t rc = rowCode(a.status[r]);
    // Without bindings a cut value is the SQLGetData call's warning, not the fetch's:
    // its column code carries it.
    if (rc == SQL_SUCCESS_WITH_INFO && !st.localBindings) rc = SQL_SUCCESS;
    writeU16(row, uint16_t(rc));
    if (!backend::succeeded(rc)) continue;
    for (size_t i = 0; i < st.bulkLayout.size(); ++i) {
      const auto& c = st.bulkLayout[i];
      SQLLEN indicator = 0;
      std::memcpy(&indicator, from + a.at[i], kIndicator);
      int16_t columnCode = cut(a.textTerminator[i], indicator, c.length) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
      truncated |= columnCode != SQL_SUCCESS;
      uint8_t* to = row + 2 + c.offset;
      writeU32(to, uint32_t(int32_t(std::clamp<SQLLEN>(indicator, INT32_MIN, INT32_MAX))));
      writeU16(to + 4, uint16_t(columnCode));
      std::memcpy(to + 8, from + a.at[i] + kIndicator, c.length);
    }
  }
  if (truncated && code == SQL_SUCCESS)
    st.errors.push_back({"01004", 0, std::string(kServerErrorPrefix) + "Data truncated."});
  ItemWriter out(items);
  if (count == 0) {
    recomputeCache(session, st);
    writeOutputParameters(st, out);
  }
  out.putLong(int32_t(count));
  out.putBinary(block.data(), block.size());
  a.more = count == rows;
  return count == 0 ? kNoData : SQL_SUCCESS;
}

int16_t bulkFetch(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int32_t wanted = in.getLong();
  auto& a = st.bulkArray;
  if (st.bulkRowset == 0 || wanted < 1) {
    endBulkArrays(st);
    return ExecSession::fail(st.errors, "S1010", "Bulk reading is not enabled on this statement.");
  }
  if (a.ready && a.wanted == wanted) {
    a.ready = false;
    out.putRaw(a.readyItems.data(), a.readyItems.size());
    st.errors.swap(a.readyErrors);
    a.readyErrors.clear();
    if (a.more) s.setReadAhead(&st);
    return a.readyCode;
  }
  endBulkArrays(st);
  if (st.bulkLayout.empty()) layOutBulk(st);
  if (st.bulkLayout.empty())
    return ExecSession::fail(st.errors, "S1010", "No columns to read in bulk.");
  // The client's budget keeps a block 256 bytes below the maximum message size.
  size_t budget = s.maxMessage() > 256 ? s.maxMessage() - 256 : 0;
  size_t rows = std::min<size_t>(size_t(wanted), budget / st.bulkStride);
  if (rows == 0) return ExecSession::fail(st.errors, "S1010", "A row does not fit in a message.");
  std::vector<uint8_t> items;
  a.wanted = wanted;
  int16_t code = produceBlock(s, st, rows, items);
  out.putRaw(items.data(), items.size());
  if (code == SQL_SUCCESS && a.more) s.setReadAhead(&st);
  return code;
}

}  // namespace

bool keepsBulkArrays(int function) {
  switch (function) {
    case 6:    // SQLColAttributes
    case 8:    // SQLDescribeCol
    case 10:   // SQLError
    case 18:   // SQLNumResultCols
    case 20:   // SQLRowCount
    case 46:   // SQLGetStmtOption
    case 124:  // the next block
      return true;
    default:
      return false;
  }
}

void endBulkArrays(Statement& s) {
  auto& a = s.bulkArray;
  a.ready = false;
  a.readyItems.clear();
  a.readyErrors.clear();
  a.more = false;
  if (!a.active) return;
  a.active = false;
  SQLHSTMT h = s.h();
  SQLFreeStmt(h, SQL_UNBIND);
  SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0);
  // The statement's own bindings come back; a failure shows at the next fetch.
  for (auto& [number, b] : s.columns)
    SQLBindCol(h, number, b.cType, b.dataPointer(), SQLLEN(b.stride()), b.indicatorPointer());
  std::vector<uint8_t>().swap(a.buffer);
}

void readAheadBlock(ExecSession& session, Statement& s) {
  auto& a = s.bulkArray;
  if (!a.active || a.ready || !a.more) return;
  std::vector<uint8_t> items;
  s.errors.clear();
  int16_t code = produceBlock(session, s, a.rows, items);
  if (!backend::succeeded(code) && code != kNoData) {
    // Never sent late: the next request fetches again and meets the error itself.
    s.errors.clear();
    a.more = true;
    return;
  }
  a.ready = true;
  a.readyCode = code;
  a.readyItems.swap(items);
  a.readyErrors.swap(s.errors);
}

void registerBulkRequests(std::map<int, RequestFn>& t) { t[124] = bulkFetch; }

}  // namespace qn::exec
