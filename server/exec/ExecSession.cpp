/*
 * Holds one client connection's execution state and turns each request into calls on the back end.
 * handle() picks a request function from a table filled once by the register functions. It runs
 * that function with an ItemReader over the request and an ItemWriter over the reply, and turns a
 * thrown MalformedRequest, InvalidHandle or bad_alloc into a return code. Statements live in
 * statements_ by numeric id; statement() resolves a request's id and makes that statement current
 * so its diagnostics collect there. A BulkReader, made on first use, may fetch between replies,
 * and any request other than a bulk fetch stops it first.
 */
#include "ExecSession.h"

#include "BulkReader.h"

#include "core/Access.h"
#include "core/ServerConfig.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qn::exec {

const char* const kServerErrorPrefix = "[Harrow Bay][Quill Net Server]";

namespace {

const std::map<int, RequestFn>& dispatchTable() {
  // C++ initialises a function-local static once, even when sessions on several threads call at
  // once.
  static const std::map<int, RequestFn> table = [] {
    std::map<int, RequestFn> t;
    registerConnectionRequests(t);
    registerDataSourceRequests(t);
    registerStatementRequests(t);
    registerResultRequests(t);
    registerParameterRequests(t);
    registerPositionRequests(t);
    registerCatalogRequests(t);
    registerBulkRequests(t);
    return t;
  }();
  return table;
}

}  // namespace

bool handlesRequest(int function) { return dispatchTable().count(function) != 0; }

// maxMessage_ starts at the connection limit until a request narrows it.
ExecSession::ExecSession(Limits limits)
    : limits_(limits), backend_(std::make_unique<backend::Connection>()), maxMessage_(limits.maxMessage) {}

ExecSession::~ExecSession() {
  // The reader goes first: it may be fetching on a statement. Statements go before
  // their connection: the back end frees children first.
  {
    // The reader is destroyed under runningMutex_, the lock cancelRunning() takes, so a cancel
    // from another thread cannot reach it while it is destroyed.
    std::lock_guard<std::mutex> lock(runningMutex_);
    reader_.reset();
  }
  dropAllStatements();
  backend_.reset();
}

void ExecSession::setAccess(const server::ServerConfig* config, std::string clientAddress) {
  accessConfig_ = config;
  client_ = std::move(clientAddress);
}

bool ExecSession::exposes(const std::string& dataSource) const {
  // With no configuration every data source is exposed; otherwise isExposed decides, given the
  // client's address.
  return !accessConfig_ || server::isExposed(*accessConfig_, dataSource, client_);
}

// Only an admitted name is kept in dataSource_; a refusal leaves the previous one and is logged
// with the client address.
bool ExecSession::admits(const std::string& dataSource) {
  if (exposes(dataSource)) {
    dataSource_ = dataSource;
    return true;
  }
  server::logWarning("client " + client_ + ": refused data source '" + dataSource + "'");
  return false;
}

std::vector<std::string> ExecSession::forwardableKeywords(const std::string& dataSource) const {
  const server::DataSourcePolicy* policy = accessConfig_ ? accessConfig_->dataSource(dataSource) : nullptr;
  // Returns a copy, empty when there is no configuration or no policy for the name.
  return policy ? policy->forwardKeywords : std::vector<std::string>();
}

void ExecSession::setRunning(SQLHSTMT h) {
  // running_ is read by cancelRunning() from another thread, hence the lock.
  std::lock_guard<std::mutex> lock(runningMutex_);
  running_ = h;
}

void ExecSession::cancelRunning() {
  std::lock_guard<std::mutex> lock(runningMutex_);
  if (running_ != SQL_NULL_HSTMT) SQLCancel(running_);
  if (reader_) reader_->cancel();
}

BulkReader& ExecSession::reader() {
  std::lock_guard<std::mutex> lock(runningMutex_);
  // Made lazily under the same lock the destructor and cancelRunning() use.
  if (!reader_) reader_ = std::make_unique<BulkReader>(threadedReader_);
  return *reader_;
}

void ExecSession::stopReader() {
  // Only this thread makes the reader, so reading the pointer needs no lock.
  if (reader_) reader_->stop();
}

// Queues a diagnostic with native error 0 and the server prefix before the message, and returns
// SQL_ERROR so callers can return it directly.
int16_t ExecSession::fail(ErrorQueue& q, const char* state, const std::string& message) {
  q.push_back({state, 0, std::string(kServerErrorPrefix) + message});
  return SQL_ERROR;
}

int16_t ExecSession::handle(int32_t type, uint32_t extra, const uint8_t* data, size_t size,
                            std::vector<uint8_t>& reply) {
  reply.clear();
  // No statement is current until statement() resolves one, so errors before that go to the
  // connection queue.
  current_ = nullptr;
  // A request carries its sender's maximum size; the reply must respect it too.
  maxMessage_ = extra > 32 ? std::min(extra, limits_.maxMessage) : limits_.maxMessage;
  int function = int(uint32_t(type) & 0x7FFFFFFFu);
  function_ = function;
  // Cleared per request, so afterReply() starts the reader only when this request set it.
  readAhead_ = 0;
  // Blocks go on being read only for the next block request; anything else may use the
  // back end, so the reader rests first.
  if (function != kBulkFetchFunction) stopReader();
  const auto& table = dispatchTable();
  auto found = table.find(function);
  ItemReader in(data, size);
  ItemWriter out(reply);
  int16_t code;
  try {
    // Request types must have the top bit set, so a non-negative type is refused like an unknown
    // function.
    if (type >= 0 || found == table.end()) {
      code = fail(connectionErrors_, "S1000", "Request type not supported by the server.");
    } else {
      code = found->second(*this, in, out);
    }
  } catch (const MalformedRequest&) {
    // A reply half-written before the throw is discarded; the diagnostic goes to the current
    // statement if one was resolved, else to the connection.
    reply.clear();
    code = fail(current_ ? current_->errors : connectionErrors_, "08S01",
                "Malformed request received by the server.");
  } catch (const InvalidHandle&) {
    reply.clear();
    // SQL_INVALID_HANDLE goes back with no diagnostic queued.
    code = SQL_INVALID_HANDLE;
  } catch (const std::bad_alloc&) {
    reply.clear();
    code = fail(current_ ? current_->errors : connectionErrors_, "S1001",
                "Unable to allocate memory on the server.");
  }
  // Clears the cancel target after every request, so a late cancel does not reach an idle
  // statement.
  setRunning(SQL_NULL_HSTMT);
  // Checked once the reply is complete, so an oversized reply is replaced by this error instead of
  // being sent.
  if (reply.size() > maxMessage_) {
    reply.clear();
    code = fail(current_ ? current_->errors : connectionErrors_, "S1000",
                "The reply is larger than the maximum message size.");
  }
  return code;
}

namespace {
// Each binding counts its data bytes plus one SQLLEN per indicator and one int32 per sent entry.
size_t heldBy(const BindingTable& table) {
  size_t n = 0;
  for (const auto& [number, b] : table)
    n += b.data.size() + b.indicators.size() * sizeof(SQLLEN) + b.sent.size() * sizeof(int32_t);
  return n;
}
}  // namespace

// The total across every statement's columns, parameters and pending data, which reserve() checks
// against the session budget.
size_t ExecSession::bindingBytes() const {
  size_t n = 0;
  for (const auto& [id, s] : statements_)
    n += heldBy(s->columns) + heldBy(s->params) + s->pending.bytes.size();
  return n;
}

// Returns false when b already holds at least rows rows, so its buffers and the pointers the back
// end holds stay valid; true means reserveRows grew them and the caller must bind again. An
// oversized request throws bad_alloc, which handle() reports as S1001.
bool ExecSession::reserve(Binding& b, size_t rows) const {
  if (rows <= b.rows && !b.data.empty()) return false;
  // With an 8-byte SQLLEN a 100-byte stride costs 112 bytes per row, so 50 rows add 5600 bytes to
  // the budget check.
  size_t perRow = b.stride() + sizeof(SQLLEN) + sizeof(int32_t);
  // Dividing the limit avoids an overflowing multiplication; a stride of 0 skips this check.
  if (b.stride() && rows > kMaxBindingBytes / b.stride()) throw std::bad_alloc();
  if (bindingBytes() + rows * perRow > kSessionBindingBudget) throw std::bad_alloc();
  return b.reserveRows(rows);
}

// An unknown id throws InvalidHandle. The statement becomes current and the cancel target, its old
// diagnostics are dropped, and its bulk arrays end unless the function keeps them.
Statement& ExecSession::statement(ItemReader& in) {
  Statement* s = findStatement(in.getHandle(tag::Hstmt));
  if (!s) throw InvalidHandle{};
  current_ = s;
  setRunning(s->h());
  s->errors.clear();
  if (!keepsBulkArrays(function_)) endBulkArrays(*this, *s);
  return *s;
}

Statement* ExecSession::findStatement(uint32_t id) {
  auto it = statements_.find(id);
  return it == statements_.end() ? nullptr : it->second.get();
}

Statement& ExecSession::newStatement() {
  auto s = std::make_unique<Statement>();
  s->id = nextId_++;
  // When the counter wraps to 0 it restarts at 1, so id 0 is never issued.
  if (nextId_ == 0) nextId_ = 1;
  // New statements take the session's current rowset settings and the wide-type grant.
  s->rowsetSize = rowsetSize_;
  s->bulkRowset = bulkRowset_;
  s->wideTypes = limits_.wideTypes;
  Statement& ref = *s;
  statements_[ref.id] = std::move(s);
  return ref;
}

// Runs after the reply is out, so the read-ahead overlaps the client's work; only a statement
// whose bulk arrays are still active is started.
void ExecSession::afterReply() {
  Statement* s = readAhead_ ? findStatement(readAhead_) : nullptr;
  readAhead_ = 0;
  if (s && s->bulkArray.active) reader().start(*s);
}

void ExecSession::dropStatement(uint32_t id) {
  // The reader stops first because it may be fetching into this statement.
  stopReader();
  // current_ is cleared when it is the dropped statement, so later errors do not go to freed
  // memory.
  if (current_ && current_->id == id) current_ = nullptr;
  setRunning(SQL_NULL_HSTMT);
  statements_.erase(id);
}

void ExecSession::dropAllStatements() {
  stopReader();
  current_ = nullptr;
  setRunning(SQL_NULL_HSTMT);
  statements_.clear();
}

int16_t ExecSession::record(SQLRETURN rc, Statement& s) {
  // Diagnostics are collected for errors and success-with-info; SUCCESS, NEED_DATA and NO_DATA
  // pass through without reading any.
  if (rc != SQL_SUCCESS && rc != SQL_NEED_DATA && rc != SQL_NO_DATA) {
    for (auto& d : backend::diagnostics(SQL_HANDLE_STMT, s.h())) s.errors.push_back(d);
  }
  return int16_t(rc);
}

int16_t ExecSession::recordConnection(SQLRETURN rc) {
  if (rc != SQL_SUCCESS && rc != SQL_NEED_DATA && rc != SQL_NO_DATA) {
    for (auto& d : backend::diagnostics(SQL_HANDLE_DBC, backend_->dbc()))
      connectionErrors_.push_back(d);
  }
  return int16_t(rc);
}

bool ExecSession::describeExpected(const Statement& s) const {
  // Column descriptions are sent when the client was granted the describe option or the statement
  // uses a bulk rowset.
  return (limits_.grantedOptions & kOptionDescribe) || s.bulkRowset != 0;
}

ColumnDescription describeColumn(Statement& s, SQLUSMALLINT column) {
  // Some back ends cut a long name silently and report the cut length, so the name
  // is read into a buffer long enough for any identifier and measured here.
  ColumnDescription d;
  std::vector<SQLCHAR> name(4096, 0);
  SQLSMALLINT length = 0;
  d.rc = SQLDescribeCol(s.h(), column, name.data(), SQLSMALLINT(name.size()), &length, &d.sqlType,
                        &d.precision, &d.scale, &d.nullable);
  if (backend::succeeded(d.rc)) {
    d.sqlType = narrowTextType(d.sqlType, s.wideTypes);
    // The name is read up to its first NUL.
    d.name = reinterpret_cast<char*>(name.data());
    // The back end's own truncation warning becomes SQL_SUCCESS; writeDescribeBlock judges
    // truncation from the measured name.
    d.rc = SQL_SUCCESS;
  }
  return d;
}

void writeDescribeBlock(ExecSession& session, Statement& s, ItemWriter& out) {
  // Reset on every call, so a statement whose description is not sent keeps a column count of 0
  // for recomputeCache.
  s.columnCount = 0;
  s.bulkLayout.clear();
  if (!session.describeExpected(s)) {
    recomputeCache(session, s);
    return;
  }
  SQLSMALLINT count = 0;
  // A failed or negative count is treated as no columns.
  if (!backend::succeeded(SQLNumResultCols(s.h(), &count)) || count < 0) count = 0;
  s.columnCount = count;
  recomputeCache(session, s);
  out.putLong(count);
  for (SQLUSMALLINT col = 1; col <= SQLUSMALLINT(count); ++col) {
    // Each column is an 80-byte block: up to 63 name bytes at 0 with byte 63 left zero, precision
    // at 64 capped at 0xFFFFFFFF, return code at 68, full name length at 70 capped at 32767, SQL
    // type at 72, scale at 74, nullable at 76, bytes 78 and 79 zero.
    uint8_t block[80] = {};
    ColumnDescription d = describeColumn(s, col);
    size_t kept = std::min<size_t>(d.name.size(), 63);
    std::memcpy(block, d.name.data(), kept);
    // A 70-byte name is cut to 63 bytes and reported as SQL_SUCCESS_WITH_INFO with length 70.
    SQLRETURN rc = d.rc == SQL_SUCCESS && kept < d.name.size() ? SQL_SUCCESS_WITH_INFO : d.rc;
    writeU32(block + 64, d.precision > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(d.precision));
    writeU16(block + 68, uint16_t(int16_t(rc)));
    writeU16(block + 70, uint16_t(std::min<size_t>(d.name.size(), 32767)));
    writeU16(block + 72, uint16_t(d.sqlType));
    writeU16(block + 74, uint16_t(d.scale));
    writeU16(block + 76, uint16_t(d.nullable));
    out.putBinary(block, sizeof block);
  }
}

void writeRowCounter(Statement& s, ItemWriter& out) {
  // processed goes out cut to 32 bits, and only when the row counter is on.
  if (s.rowCounter) out.putLong(int32_t(s.processed));
}

void writeOutputParameters(Statement& s, ItemWriter& out) {
  // Only output values go back, of parameters the last execution used: the client passes
  // over the numbers it does not get, and an input parameter's buffer is the caller's.
  for (auto& [number, b] : s.params)
    if ((b.paramType == SQL_PARAM_OUTPUT || b.paramType == SQL_PARAM_INPUT_OUTPUT) && b.executed)
      writeBindingItems(number, b, s.paramsetSize, out);
}

void writeExecuteReply(ExecSession& session, Statement& s, int16_t code, ItemWriter& out) {
  s.catalogResult = false;
  // On success: description, row counter, output parameters; on NEED_DATA only the row counter; on
  // any other code nothing.
  if (backend::succeeded(code)) {
    writeDescribeBlock(session, s, out);
    writeRowCounter(s, out);
    writeOutputParameters(s, out);
  } else if (code == SQL_NEED_DATA) {
    writeRowCounter(s, out);
  }
}

SQLRETURN setRowArraySize(Statement& s, size_t rows) {
  SQLRETURN rc = SQLSetStmtAttr(s.h(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rows)), 0);
  // arraySize changes only when the back end accepted the size, so it keeps matching the back
  // end's setting.
  if (backend::succeeded(rc)) s.arraySize = rows;
  return rc;
}

SQLRETURN fetchScroll(Statement& s, SQLSMALLINT orientation, SQLLEN offset) {
  // Another fetch path may have left a different row array size; scrolling always uses rowsetSize.
  if (s.arraySize != s.rowsetSize) {
    SQLRETURN rc = setRowArraySize(s, s.rowsetSize);
    if (!backend::succeeded(rc)) return rc;
  }
  // At least one status entry, so a rowset size of 0 still has a valid array.
  s.rowStatus.assign(std::max<size_t>(s.rowsetSize, 1), SQL_ROW_NOROW);
  // assign may move the vector's storage, so both status pointers are bound again whenever the
  // data pointer differs from the one last given to the back end.
  if (s.statusArea != s.rowStatus.data()) {
    SQLRETURN rc = SQLSetStmtAttr(s.h(), SQL_ATTR_ROW_STATUS_PTR, s.rowStatus.data(), 0);
    if (backend::succeeded(rc)) rc = SQLSetStmtAttr(s.h(), SQL_ATTR_ROWS_FETCHED_PTR, &s.rowsFetched, 0);
    if (!backend::succeeded(rc)) return rc;
    s.statusArea = s.rowStatus.data();
  }
  s.rowsFetched = 0;
  return SQLFetchScroll(s.h(), orientation, offset);
}

SQLRETURN prepareParameters(ExecSession& session, Statement& s) {
  for (auto& [number, b] : s.params) {
    // Only parameters whose buffers were just grown are bound again; the others keep their earlier
    // binding, as reserve did not move their buffers.
    if (!session.reserve(b, s.paramsetSize)) continue;
    SQLRETURN rc = SQLBindParameter(s.h(), number, b.paramType, b.cType, b.sqlType, b.precision,
                                    b.scale, b.dataPointer(), SQLLEN(b.stride()),
                                    b.indicatorPointer());
    if (!backend::succeeded(rc)) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN rebindGrownParameters(Statement& s) {
  for (auto& [number, b] : s.params) {
    // Each flag is cleared before its parameter is bound again; the first failure stops the loop
    // and returns its code.
    if (!b.grown) continue;
    b.grown = false;
    SQLRETURN rc = SQLBindParameter(s.h(), number, b.paramType, b.cType, b.sqlType, b.precision,
                                    b.scale, b.dataPointer(), SQLLEN(b.stride()),
                                    b.indicatorPointer());
    if (!backend::succeeded(rc)) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN prepareColumns(ExecSession& session, Statement& s, size_t rows) {
  for (auto& [number, b] : s.columns) {
    // As for parameters, a column is bound again only after reserve grew its buffers to hold rows
    // rows.
    if (!session.reserve(b, rows)) continue;
    SQLRETURN rc = SQLBindCol(s.h(), number, b.cType, b.dataPointer(), SQLLEN(b.stride()),
                              b.indicatorPointer());
    if (!backend::succeeded(rc)) return rc;
  }
  return SQL_SUCCESS;
}

}  // namespace qn::exec
