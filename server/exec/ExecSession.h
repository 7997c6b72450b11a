#pragma once
// One client connection's work on the server: its back-end connection, its
// statements and their error records, and the execution of every request type.
#include <cstdint>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/Backend.h"
#include "protocol/BoundData.h"
#include "protocol/Items.h"

namespace qn::server {
struct ServerConfig;
}

namespace qn::exec {

// What the handshake agreed with the client.
struct Limits {
  uint32_t grantedOptions = 0x1 | 0x4 | 0x8;
  uint32_t maxStatements = 0;  // 0: no limit beyond kHardStatementLimit
  uint32_t maxMessage = 16384;  // largest reply the client accepts
  bool wideConnect = false;  // the client's application connected through a wide call
  bool wideTypes = false;    // its application gets wide SQL types as they are
};

constexpr uint32_t kOptionDescribe = 0x1;
constexpr uint32_t kOptionFunctionBitmap = 0x4;
constexpr uint32_t kOptionInfoBlock = 0x8;
constexpr uint32_t kOptionWideConnect = 0x20;  // requested only, never granted
constexpr uint32_t kOptionWideTypes = 0x40;    // requested only, never granted
constexpr size_t kHardStatementLimit = 4096;
// Memory all of one client's binding buffers may take on the server.
constexpr size_t kSessionBindingBudget = size_t(256) << 20;
constexpr int16_t kNoData = 100;
constexpr int kBulkFetchFunction = 124;

using ErrorQueue = std::deque<backend::DiagRecord>;

// What the client learned about one column's SQLGetData calls; kept in step with the
// client so that fetch replies carry exactly the values it will ask for.
struct LearnedColumn {
  int32_t length = 0;  // GetData length
  int16_t cType = SQL_C_CHAR;
  bool cached = false;
  uint32_t offset = 0;
};

enum CacheState : int { kCacheOff = -1, kCacheArmed = 0, kCacheLearning = 1, kCacheActive = 2 };

struct Statement {
  uint32_t id = 0;
  backend::Handle handle;
  BindingTable columns;
  BindingTable params;
  size_t rowsetSize = 1;
  size_t paramsetSize = 1;
  bool rowCounter = false;  // the client registered a row pointer
  SQLULEN processed = 0;
  uint32_t bulkRowset = 0;
  ErrorQueue errors;
  // GetData cache.
  int cacheState = kCacheArmed;
  uint32_t cacheSize = 256;   // limit for the next layout
  int columnCount = 0;        // as the last describe block told the client
  bool localBindings = false;  // the client has bound columns
  bool catalogResult = false;  // the result came from a catalog call
  std::map<uint16_t, LearnedColumn> learned;
  // Bulk reading: the row layout, fixed at the first block of a result set.
  struct BulkColumn {
    uint16_t number;
    uint32_t offset;
    uint32_t length;
    int16_t cType;  // as laid out: bindings may change before the result ends
  };
  std::vector<BulkColumn> bulkLayout;
  uint32_t bulkStride = 0;
  // The client takes blocks whose values carry only their used bytes (see BulkFetch.cpp).
  bool bulkCompact = false;
  std::vector<uint8_t> compactBlock;
  // The back end fetches a block's rows one by one into a slot of a ring: while one
  // slot is encoded for the client, a reader thread fetches the next blocks into the
  // others.
  struct BulkSlot {
    std::vector<uint8_t> buffer;  // rows × rowSize
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;
    int16_t code = 0;    // of the back end's fetch
    ErrorQueue errors;   // its diagnostics
    // Each value's code, and whole the values read with SQLGetData that are longer
    // than the client's first buffer.
    std::vector<int16_t> codes;  // rows × layout columns
    struct Whole {
      uint32_t row;
      uint16_t column;
      std::vector<uint8_t> bytes;
    };
    std::vector<Whole> whole;
  };
  struct BulkArray {
    bool active = false;  // slots are sized for `rows` below
    size_t rows = 0;
    size_t rowSize = 0;
    std::vector<size_t> at;  // per layout column: its indicator's offset in a back-end row
    std::vector<int> textTerminator;  // per layout column, see BulkFetch.cpp
    std::vector<BulkSlot> slots;
    bool reads = false;       // values read with SQLGetData, else bound
    size_t budget = 0;        // bytes a reply may take
    SQLLEN offset = 0;        // bind offset: the slot row the next fetch fills
    SQLUSMALLINT rowStatus = 0;
    SQLULEN rowsFetched = 0;
    size_t bound = SIZE_MAX;  // slot the back end's bindings point into
    size_t next = 0;          // slot the next block is encoded from
    size_t filled = 0;        // slots fetched ahead, from `next` on; guarded by the reader
    bool more = false;        // the last block fetched was full: the result may go on
  } bulkArray;
  // A character value the client sends at execution time, joined here and handed to the
  // back end whole: a back end may size it by the client's buffer length otherwise.
  struct PendingValue {
    bool active = false;
    bool wide = false;
    std::vector<uint8_t> bytes;
  } pending;
  bool wideTypes = false;  // its client gets wide SQL types as they are
  std::vector<SQLUSMALLINT> paramStatus;  // per row of a parameter array, when the client reports them
  // Where the back end reports the rows of the last fetch; kept here so every fetch
  // form (SQLFetchScroll underneath all of them) fills the same areas.
  std::vector<SQLUSMALLINT> rowStatus;
  SQLULEN rowsFetched = 0;
  const SQLUSMALLINT* statusArea = nullptr;  // as last given to the back end
  size_t arraySize = 1;                      // SQL_ATTR_ROW_ARRAY_SIZE at the back end
  SQLHSTMT h() const { return handle.get(); }
};

// A request naming a statement the connection does not have.
struct InvalidHandle {};

class ExecSession;
class BulkReader;
using RequestFn = int16_t (*)(ExecSession&, ItemReader&, ItemWriter&);

class ExecSession {
 public:
  explicit ExecSession(Limits limits = {});
  ~ExecSession();
  ExecSession(const ExecSession&) = delete;
  ExecSession& operator=(const ExecSession&) = delete;

  // Executes one request (type with the top bit set) and returns the reply code;
  // reply receives the reply's data items.
  int16_t handle(int32_t type, uint32_t extra, const uint8_t* data, size_t size,
                 std::vector<uint8_t>& reply);

  size_t statementCount() const { return statements_.size(); }
  // After the reply went out: starts reading bulk blocks ahead when they are due.
  void afterReply();
  // The reader of bulk blocks ahead; made on first use. Threadless for fuzzing.
  BulkReader& reader();
  void setThreadedReader(bool threaded) { threadedReader_ = threaded; }
  int function() const { return function_; }
  void setReadAhead(Statement* s) { readAhead_ = s ? s->id : 0; }
  // Bytes held by the binding buffers of every statement.
  size_t bindingBytes() const;
  // Sizes a binding for n rows within the session's budget (std::bad_alloc beyond it);
  // true when its buffers moved.
  bool reserve(Binding& b, size_t rows) const;
  const Limits& limits() const { return limits_; }
  backend::Connection& backend() { return *backend_; }
  uint32_t maxMessage() const { return maxMessage_; }

  // Limits connects to the data sources `config` exposes to this client. Without it (unit
  // tests, fuzzing) any data source may be named.
  void setAccess(const server::ServerConfig* config, std::string clientAddress);
  // The server's configuration (per data source settings: config()->dataSource(name)),
  // or null outside a server.
  const server::ServerConfig* config() const { return accessConfig_; }
  const std::string& clientAddress() const { return client_; }
  // Whether this client may reach the data source; no side effects (for listings).
  bool exposes(const std::string& dataSource) const;
  // Connection-string keywords the configuration lets clients forward to the data source.
  std::vector<std::string> forwardableKeywords(const std::string& dataSource) const;
  // Like exposes(), but logs a refusal with the client's address; remembers the name.
  bool admits(const std::string& dataSource);
  // The data source last admitted (for the connection's summary line).
  const std::string& dataSourceName() const { return dataSource_; }

  // From another thread: cancels the back-end call of the request in progress, if it
  // works on a statement (SQLCancel). Safe at any time while the session exists.
  void cancelRunning();

  // Helpers for the request families.
  Statement& statement(ItemReader& in);  // reads H; throws InvalidHandle
  Statement* findStatement(uint32_t id);
  Statement& newStatement();
  void dropStatement(uint32_t id);
  void dropAllStatements();
  ErrorQueue& connectionErrors() { return connectionErrors_; }
  // Keeps the back end's diagnostics of a failed or warned call; returns rc.
  int16_t record(SQLRETURN rc, Statement& s);
  int16_t recordConnection(SQLRETURN rc);
  static int16_t fail(ErrorQueue& q, const char* state, const std::string& message);
  bool describeExpected(const Statement& s) const;
  size_t defaultRowsetSize() const { return rowsetSize_; }
  uint32_t defaultBulkRowset() const { return bulkRowset_; }
  void setDefaultBulkRowset(uint32_t n) { bulkRowset_ = n; }
  void setDefaultRowsetSize(size_t n) { rowsetSize_ = n; }
  // The pairs a browse has gathered so far.
  std::string& browseState() { return browse_; }

 private:
  Limits limits_;
  std::unique_ptr<backend::Connection> backend_;
  std::map<uint32_t, std::unique_ptr<Statement>> statements_;
  uint32_t nextId_ = 1;
  ErrorQueue connectionErrors_;
  Statement* current_ = nullptr;  // the statement the request in progress named
  int function_ = 0;              // the request in progress
  uint32_t readAhead_ = 0;        // statement whose next bulk block is due
  size_t rowsetSize_ = 1;
  uint32_t bulkRowset_ = 0;
  uint32_t maxMessage_;
  std::string browse_;
  const server::ServerConfig* accessConfig_ = nullptr;
  std::string client_;
  std::string dataSource_;
  // The statement of the request in progress, for cancelRunning(); guarded so that it is
  // never cancelled while being freed.
  std::mutex runningMutex_;
  SQLHSTMT running_ = SQL_NULL_HSTMT;
  std::unique_ptr<BulkReader> reader_;  // made and read under runningMutex_
  bool threadedReader_ = true;
  void stopReader();
  void setRunning(SQLHSTMT h);
};

// True when a request of this function number has a handler.
bool handlesRequest(int function);

// Prefix of errors the server itself raises.
extern const char* const kServerErrorPrefix;

// The request families register their handlers here.
void registerConnectionRequests(std::map<int, RequestFn>& table);
void registerDataSourceRequests(std::map<int, RequestFn>& table);
// The server's data sources a client may reach; with `driver`, only those of that driver.
std::vector<std::string> reachableDataSources(ExecSession& s, const std::string& driver);
void registerStatementRequests(std::map<int, RequestFn>& table);
void registerResultRequests(std::map<int, RequestFn>& table);
void registerParameterRequests(std::map<int, RequestFn>& table);
void registerPositionRequests(std::map<int, RequestFn>& table);
void registerCatalogRequests(std::map<int, RequestFn>& table);
void registerBulkRequests(std::map<int, RequestFn>& table);
// Requests that leave a statement's bulk arrays and the blocks read ahead alone.
bool keepsBulkArrays(int function);
// Stops reading ahead for s, drops the blocks read ahead (they are never sent late) and
// returns the back end to the statement's own column bindings.
void endBulkArrays(ExecSession& session, Statement& s);
// One back-end fetch of a block into a slot of the statement's ring, with its code and
// diagnostics kept in the slot; true when the block came full.
bool fetchIntoSlot(Statement& s, size_t slot);

// After a wide connect the back end is connected through the wide calls too (so wide
// values pass unchanged), which makes some drivers describe text as wide types; clients
// that do not pass them on get the types the same data source gives an 8-bit connection.
inline SQLSMALLINT narrowTextType(SQLSMALLINT t, bool keepWide = false) {
  if (keepWide) return t;
  return t == SQL_WCHAR ? SQL_CHAR : t == SQL_WVARCHAR ? SQL_VARCHAR : t == SQL_WLONGVARCHAR ? SQL_LONGVARCHAR : t;
}

// One column's description, with the name read whole whatever its length.
struct ColumnDescription {
  SQLRETURN rc = SQL_ERROR;
  std::string name;
  SQLSMALLINT sqlType = 0, scale = 0, nullable = 0;
  SQLULEN precision = 0;
};
ColumnDescription describeColumn(Statement& s, SQLUSMALLINT column);

// Shared reply parts.
void writeDescribeBlock(ExecSession& session, Statement& s, ItemWriter& out);
void writeRowCounter(Statement& s, ItemWriter& out);
void writeOutputParameters(Statement& s, ItemWriter& out);
// After execution: describe block, row counter and output parameters on success,
// the row counter alone when data is needed.
void writeExecuteReply(ExecSession& session, Statement& s, int16_t code, ItemWriter& out);
// The GetData cache, run by the same rules as the client's.
void recomputeCache(const ExecSession& session, Statement& s);
void learnGetData(const ExecSession& session, Statement& s, int16_t column, int16_t cType, int32_t length);
// After a successful fetch: advances the cache and appends its block when active.
void cacheStep(const ExecSession& session, Statement& s, ItemWriter& out);
constexpr uint32_t kOptionGetDataCache = 0x2;
constexpr uint32_t kOptionDictionaryCache = 0x10;

// Sets the back end's row array size (the client's rowset size).
SQLRETURN setRowArraySize(Statement& s, size_t rows);
// One fetch at the back end, the ODBC 3 way, so that clients may mix SQLFetch and
// SQLExtendedFetch on one result set; rowStatus and rowsFetched describe the rowset.
SQLRETURN fetchScroll(Statement& s, SQLSMALLINT orientation, SQLLEN offset);

// Parameter buffers sized for the parameter set and (re)bound at the back end.
SQLRETURN prepareParameters(ExecSession& session, Statement& s);
// Binds again the parameters whose buffers grew for the values just received.
SQLRETURN rebindGrownParameters(Statement& s);
// Column buffers sized for n rows and (re)bound at the back end.
SQLRETURN prepareColumns(ExecSession& session, Statement& s, size_t rows);

}  // namespace qn::exec
