// Bulk reading: a block of rows per request, laid out as the client lays it out. The
// back end fetches the block's rows one by one, as the application would; after a full
// block went out, the reader fetches the next ones while this thread encodes and sends.
#include <algorithm>
#include <cstring>

#include "BulkReader.h"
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
      s.bulkLayout.push_back({number, next, uint32_t(b.elementSize()), b.cType});
      next += 8 + uint32_t(b.elementSize());
    }
  } else {
    for (auto& [number, c] : s.learned) {
      if (!c.cached || c.length <= 0) continue;
      s.bulkLayout.push_back({number, next, uint32_t(c.length), c.cType});
      next += 8 + uint32_t(c.length);
    }
  }
  s.bulkStride = next + 2;
}

// Room one value takes at the back end: what the client gets, or the C type's size.
size_t areaOf(const Statement::BulkColumn& c) { return std::max<size_t>(c.length, storageSize(c.cType)); }

// Ring slots: three let the reader fetch two blocks ahead while one is encoded; large
// blocks take two, to bound memory.
size_t slotsFor(size_t blockBytes) { return blockBytes <= (size_t(4) << 20) ? 3 : 2; }

// Sizes the ring for blocks of `rows` rows.
SQLRETURN bindArrays(ExecSession& session, Statement& s, size_t rows) {
  auto& a = s.bulkArray;
  a.at.clear();
  a.textTerminator.clear();
  size_t rowSize = 0;
  for (const auto& c : s.bulkLayout) {
    a.at.push_back(rowSize);
    // Bytes a value needs beyond its length, or -1 for types that are never cut.
    const int16_t cType = c.cType;
    a.textTerminator.push_back(fixedLength(cType) || storageSize(cType) ? -1
                               : cType == SQL_C_CHAR                    ? 1
                               : cType == SQL_C_WCHAR                   ? 2
                                                                        : 0);
    rowSize += kIndicator + ((areaOf(c) + 1 + kIndicator - 1) / kIndicator) * kIndicator;
  }
  if (rows && rowSize > kMaxBindingBytes / rows) throw std::bad_alloc();
  const size_t slots = slotsFor(rows * rowSize);
  if (session.bindingBytes() + slots * rows * rowSize > kSessionBindingBudget) throw std::bad_alloc();
  a.slots.resize(slots);
  for (auto& slot : a.slots) {
    slot.buffer.assign(rows * rowSize, 0);
    slot.status.assign(rows, SQL_ROW_NOROW);
  }
  a.rows = rows;
  a.rowSize = rowSize;
  a.bound = SIZE_MAX;
  a.next = 0;
  a.filled = 0;
  a.active = true;
  // Rows are fetched one by one, as the application fetches them, so that the back end
  // answers every row as it would answer the application (its warnings, its errors).
  // Values read with SQLGetData are read the same way, and a value longer than the
  // application's first buffer is still there to be read whole. Bound values land in
  // the slot's row through the bind offset.
  a.reads = !s.localBindings;
  for (auto& slot : a.slots) slot.codes.assign(rows * s.bulkLayout.size(), 0);
  if (a.reads) return SQL_SUCCESS;
  a.offset = 0;
  return SQLSetStmtAttr(s.h(), SQL_ATTR_ROW_BIND_OFFSET_PTR, &a.offset, 0);
}

// Points the back end's bindings and row areas into one slot.
SQLRETURN bindSlot(Statement& s, size_t k) {
  auto& a = s.bulkArray;
  auto& slot = a.slots[k];
  SQLHSTMT h = s.h();
  a.bound = SIZE_MAX;
  s.statusArea = &a.rowStatus;  // the ordinary fetch sets its own areas again
  SQLRETURN rc = SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, &a.rowStatus, 0);
  if (backend::succeeded(rc)) rc = SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &a.rowsFetched, 0);
  for (size_t i = 0; i < s.bulkLayout.size() && backend::succeeded(rc); ++i) {
    const auto& c = s.bulkLayout[i];
    uint8_t* at = slot.buffer.data() + a.at[i];
    rc = SQLBindCol(h, c.number, c.cType, at + kIndicator, SQLLEN(areaOf(c)),
                    reinterpret_cast<SQLLEN*>(at));
  }
  if (backend::succeeded(rc)) a.bound = k;
  return rc;
}

// A value the back end had to cut: the client learns it by the column's code.
bool cut(int terminator, SQLLEN indicator, size_t length) {
  if (terminator < 0) return false;
  if (indicator == SQL_NO_TOTAL) return true;
  return indicator >= 0 && size_t(indicator) + size_t(terminator) > length;
}

// Bytes of a value a compact block carries: a text value up to its terminator, a
// binary one up to its length, and all of any other type's area. The client computes
// the same from the indicator to find the next value.
size_t compactBytes(int16_t cType, SQLLEN indicator, size_t length) {
  const bool text = cType == SQL_C_CHAR || cType == SQL_C_WCHAR;
  if (!text && cType != SQL_C_BINARY) return length;
  if (indicator == SQL_NULL_DATA) return 0;
  if (indicator < 0) return length;
  return std::min(size_t(indicator) + (cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0), length);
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

bool failed(int16_t code) { return !backend::succeeded(code) && code != kNoData; }

// The reply to a block request from the fetched slot `next`: the count and block items,
// written in place, and the reply code; the slot's diagnostics become the statement's.
int16_t encodeBlock(ExecSession& session, Statement& st, ItemWriter& out) {
  auto& a = st.bulkArray;
  auto& slot = a.slots[a.next];
  for (auto& d : slot.errors) st.errors.push_back(std::move(d));
  slot.errors.clear();
  const int16_t code = slot.code;
  if (failed(code)) return code;
  const size_t count = code == kNoData ? 0 : std::min<size_t>(slot.fetched, a.rows);
  if (count == 0) {
    recomputeCache(session, st);
    writeOutputParameters(st, out);
  }
  out.putLong(int32_t(count));
  // A compact block (index 2) packs each row's values one after the other.
  std::vector<uint8_t>& packed = st.compactBlock;
  packed.clear();
  uint8_t* block = nullptr;
  if (st.bulkCompact) packed.resize(count * st.bulkStride);
  else block = out.reserveBinary(count * st.bulkStride);
  size_t used = 0;
  bool truncated = false;
  for (size_t r = 0; r < count; ++r) {
    uint8_t* row = st.bulkCompact ? packed.data() + used : block + r * st.bulkStride;
    used += 2;
    const uint8_t* from = slot.buffer.data() + r * a.rowSize;
    int16_t rc = rowCode(slot.status[r]);
    // Without bindings a cut value is the SQLGetData call's warning, not the fetch's:
    // its column code carries it.
    if (rc == SQL_SUCCESS_WITH_INFO && !st.localBindings) rc = SQL_SUCCESS;
    writeU16(row, uint16_t(rc));
    if (!backend::succeeded(rc)) continue;
    for (size_t i = 0; i < st.bulkLayout.size(); ++i) {
      const auto& c = st.bulkLayout[i];
      SQLLEN indicator = 0;
      std::memcpy(&indicator, from + a.at[i], kIndicator);
      int16_t columnCode = slot.codes[r * st.bulkLayout.size() + i];
      truncated |= columnCode != SQL_SUCCESS;
      const int32_t sent = int32_t(std::clamp<SQLLEN>(indicator, INT32_MIN, INT32_MAX));
      const size_t bytes = st.bulkCompact ? compactBytes(c.cType, sent, c.length) : c.length;
      uint8_t* to = st.bulkCompact ? packed.data() + used : row + 2 + c.offset;
      writeU32(to, uint32_t(sent));
      writeU16(to + 4, uint16_t(columnCode));
      writeU16(to + 6, 0);
      std::memcpy(to + 8, from + a.at[i] + kIndicator, bytes);
      used += 8 + bytes;
    }
  }
  if (st.bulkCompact) out.putBinary(packed.data(), used, 2);
  // Then each value longer than its column's area, whole: row, column, length, bytes.
  if (count > 0 && !slot.whole.empty()) {
    out.putLong(int32_t(slot.whole.size()));
    for (const auto& w : slot.whole) {
      out.putLong(int32_t(w.row));
      out.putLong(int32_t(w.column));
      out.putLong(int32_t(w.bytes.size()));
      out.putBinary(w.bytes.data(), w.bytes.size());
    }
  }
  if (truncated && code == SQL_SUCCESS)
    st.errors.push_back({"01004", 0, std::string(kServerErrorPrefix) + "Data truncated."});
  return count == 0 ? kNoData : SQL_SUCCESS;
}

// Sends the slot `next`, hands it back to the reader and has the reader go on after a
// full block.
int16_t sendNext(ExecSession& s, Statement& st, ItemWriter& out) {
  const int16_t code = encodeBlock(s, st, out);
  const bool full = code == SQL_SUCCESS && st.bulkArray.slots[st.bulkArray.next].fetched >= st.bulkArray.rows;
  s.reader().release(st);
  if (full) s.setReadAhead(&st);
  return code;
}

int16_t bulkFetch(ExecSession& s, ItemReader& in, ItemWriter& out) {
  Statement& st = s.statement(in);
  int32_t wanted = in.getLong();
  st.bulkCompact = in.peekIndex() != 0 && in.getLong() == 1;
  auto& a = st.bulkArray;
  if (st.bulkRowset == 0 || wanted < 1) {
    endBulkArrays(s, st);
    return ExecSession::fail(st.errors, "S1010", "Bulk reading is not enabled on this statement.");
  }
  BulkReader& reader = s.reader();
  if (!reader.reading(st)) reader.stop();  // it may be reading another statement's blocks
  // The client lays its blocks out once per result set, as the server does, so the
  // blocks of the result in progress fit it whatever number of rows it names now (an
  // application may change its bulk option mid-result): none is skipped.
  if (a.active) {
    if (reader.waitNext(st) && !failed(a.slots[a.next].code)) return sendNext(s, st, out);
    // Nothing read ahead, or a block that failed: that one is dropped, never sent, and
    // this request fetches again (the reader stopped at it, so no later slot is filled).
    reader.stop();
    a.filled = 0;
  } else {
    if (st.bulkLayout.empty()) layOutBulk(st);
    if (st.bulkLayout.empty())
      return ExecSession::fail(st.errors, "S1010", "No columns to read in bulk.");
    // The client's budget keeps a block 256 bytes below the maximum message size.
    size_t budget = s.maxMessage() > 256 ? s.maxMessage() - 256 : 0;
    size_t rows = std::min<size_t>(size_t(wanted), budget / st.bulkStride);
    if (rows == 0) return ExecSession::fail(st.errors, "S1010", "A row does not fit in a message.");
    a.budget = budget;
    SQLRETURN rc = bindArrays(s, st, rows);
    if (!backend::succeeded(rc)) {
      int16_t code = s.record(rc, st);
      endBulkArrays(s, st);
      return code;
    }
  }
  a.more = fetchIntoSlot(st, a.next);
  a.filled = 1;
  return sendNext(s, st, out);
}

}  // namespace

namespace {

// Bytes of a cut value that its first buffer of `length` bytes held.
size_t firstPiece(int16_t cType, size_t length) {
  if (cType == SQL_C_CHAR) return length ? length - 1 : 0;
  if (cType == SQL_C_WCHAR) return length >= 2 ? (length - 2) / 2 * 2 : 0;
  return length;
}

// The rest of a value after its first piece, appended to `bytes`; false when the back
// end failed on the way or the value grew beyond `limit` bytes.
bool readRest(SQLHSTMT h, const Statement::BulkColumn& c, std::vector<uint8_t>& bytes, size_t limit) {
  const size_t terminator = c.cType == SQL_C_CHAR ? 1 : c.cType == SQL_C_WCHAR ? 2 : 0;
  std::vector<uint8_t> piece(size_t(64) << 10);
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(h, c.number, c.cType, piece.data(), SQLLEN(piece.size()), &indicator);
    if (rc == SQL_NO_DATA) return true;
    if (!backend::succeeded(rc) || indicator == SQL_NULL_DATA) return false;
    const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                      (indicator == SQL_NO_TOTAL || size_t(indicator) + terminator > piece.size());
    const size_t n = more ? firstPiece(c.cType, piece.size()) : size_t(indicator);
    bytes.insert(bytes.end(), piece.begin(), piece.begin() + std::min(n, piece.size()));
    if (bytes.size() > limit) return false;
    if (!more) return true;
  }
}

// A block of rows fetched one by one into slot k, each value read as the client reads it.
bool fetchRowsIntoSlot(Statement& s, size_t k) {
  auto& a = s.bulkArray;
  auto& slot = a.slots[k];
  SQLHSTMT h = s.h();
  const size_t columns = s.bulkLayout.size();
  int16_t code = SQL_SUCCESS;
  if (!a.reads && a.bound != k) {
    const SQLRETURN rc = bindSlot(s, k);
    if (!backend::succeeded(rc)) {
      for (auto& d : backend::diagnostics(SQL_HANDLE_STMT, h)) slot.errors.push_back(d);
      slot.code = int16_t(rc);
      return false;
    }
  }
  // Bytes the reply will take: a block ends early rather than outgrow a message, and a
  // value that would not fit even so stays cut (the client then refuses its rest).
  size_t sent = 0;
  bool ends = false;
  size_t r = 0;
  for (; r < a.rows && !ends; ++r) {
    a.offset = SQLLEN(r * a.rowSize);
    const SQLRETURN rc = SQLFetch(h);
    if (rc == SQL_NO_DATA) break;
    if (!backend::succeeded(rc)) {
      for (auto& d : backend::diagnostics(SQL_HANDLE_STMT, h)) slot.errors.push_back(d);
      if (r == 0) code = int16_t(rc);
      else slot.status[r++] = SQL_ROW_ERROR;
      break;
    }
    slot.status[r] = rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO;
    uint8_t* row = slot.buffer.data() + r * a.rowSize;
    sent += s.bulkCompact ? 2 : s.bulkStride;
    for (size_t i = 0; i < columns; ++i) {
      const auto& c = s.bulkLayout[i];
      uint8_t* at = row + a.at[i];
      auto count = [&](SQLLEN indicator) {
        if (s.bulkCompact) sent += 8 + compactBytes(c.cType, indicator, c.length);
      };
      if (!a.reads) {
        SQLLEN indicator = 0;
        std::memcpy(&indicator, at, kIndicator);
        slot.codes[r * columns + i] =
            cut(a.textTerminator[i], indicator, c.length) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        count(indicator);
        continue;
      }
      SQLLEN indicator = 0;
      const size_t area = areaOf(c);
      SQLRETURN g = SQLGetData(h, c.number, c.cType, at + kIndicator, SQLLEN(c.length), &indicator);
      if (!backend::succeeded(g)) {
        for (auto& d : backend::diagnostics(SQL_HANDLE_STMT, h)) slot.errors.push_back(d);
        indicator = 0;
      } else if (g == SQL_SUCCESS_WITH_INFO && indicator != SQL_NULL_DATA && a.textTerminator[i] >= 0 &&
                 cut(a.textTerminator[i], indicator, c.length)) {
        Statement::BulkSlot::Whole w{uint32_t(r), c.number, {}};
        const size_t first = firstPiece(c.cType, c.length);
        w.bytes.assign(at + kIndicator, at + kIndicator + std::min(first, area));
        const size_t room = a.budget > sent + 64 ? a.budget - sent - 64 : 0;
        if (i + 1 == columns && indicator != SQL_NO_TOTAL && size_t(indicator) > room) {
          // Longer than the block can still carry: the block ends on this row, and its
          // rest stays unread at the back end for the client's own SQLGetData calls.
          ends = true;
        } else if (readRest(h, c, w.bytes, room)) {
          sent += 64 + w.bytes.size();
          slot.whole.push_back(std::move(w));
        } else {
          ends = true;
        }
      }
      std::memcpy(at, &indicator, kIndicator);
      slot.codes[r * columns + i] = int16_t(g);
      count(indicator);
    }
    // Values sent whole take room the block's rows were counted in: the next row must
    // still fit at its largest.
    if (!slot.whole.empty() && sent + s.bulkStride > a.budget) ends = true;
  }
  slot.fetched = r;
  slot.code = r > 0 ? int16_t(SQL_SUCCESS) : code == SQL_SUCCESS ? kNoData : code;
  return r == a.rows && !ends && slot.status[r - 1] != SQL_ROW_ERROR;
}

}  // namespace

bool fetchIntoSlot(Statement& s, size_t k) {
  auto& slot = s.bulkArray.slots[k];
  slot.errors.clear();
  slot.fetched = 0;
  slot.whole.clear();
  std::fill(slot.status.begin(), slot.status.end(), SQLUSMALLINT(SQL_ROW_NOROW));
  return fetchRowsIntoSlot(s, k);
}

bool keepsBulkArrays(int function) {
  switch (function) {
    // Binding changes are only recorded while blocks are read (the layout holds until
    // the result ends); SQLFreeStmt ends them itself when it closes the result.
    case 4:    // SQLBindCol
    case 16:   // SQLFreeStmt
    case 123:  // bindings in a block
    case 6:    // SQLColAttributes
    case 8:    // SQLDescribeCol
    case 10:   // SQLError
    case 18:   // SQLNumResultCols
    case 20:   // SQLRowCount
    case 46:   // SQLGetStmtOption
    case 124:  // the next block
    // The rest of a value too long for its block, read on the row the block ended on
    // (ending the arrays would rebind, and a back end may start the value over).
    case 43:   // SQLGetData
      return true;
    default:
      return false;
  }
}

void endBulkArrays(ExecSession& session, Statement& s) {
  auto& a = s.bulkArray;
  if (!a.active) return;
  session.reader().stop();
  a.active = false;
  a.more = false;
  a.filled = 0;
  a.bound = SIZE_MAX;
  SQLHSTMT h = s.h();
  SQLFreeStmt(h, SQL_UNBIND);
  SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
  // The back end keeps no pointer into the slots freed below.
  SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, s.rowStatus.data(), 0);
  SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &s.rowsFetched, 0);
  s.statusArea = s.rowStatus.data();
  // The statement's own bindings come back; a failure shows at the next fetch.
  for (auto& [number, b] : s.columns)
    SQLBindCol(h, number, b.cType, b.dataPointer(), SQLLEN(b.stride()), b.indicatorPointer());
  std::vector<Statement::BulkSlot>().swap(a.slots);
}

void registerBulkRequests(std::map<int, RequestFn>& t) { t[124] = bulkFetch; }

}  // namespace qn::exec
