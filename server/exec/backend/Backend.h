#pragma once
// The server's own ODBC handles on the data sources it serves (through unixODBC).
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace qn::exec::backend {

// Handles currently allocated by this layer, across all connections.
int liveHandles();

// Process-wide setup of the back-end layer, once: the installer library kept resident
// and the character locale set (it is not safe to change while other threads run, so a
// program calls this before it starts them; the first connection does it otherwise).
void prepareProcess();

struct DiagRecord {
  std::string state;
  int32_t native = 0;
  std::string message;
  // The back end hands this message out in pieces of the reader's buffer, one record
  // each, where others cut it.
  bool pieces = false;
};

// Every diagnostic record the back end holds for a handle, in order.
std::vector<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

inline bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// One owned ODBC handle; freeing it is the destructor's job.
class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();
  // Allocates a child of parent (SQL_NULL_HANDLE for an environment).
  SQLRETURN allocate(SQLSMALLINT type, SQLHANDLE parent);
  void release();
  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  bool valid() const { return handle_ != SQL_NULL_HANDLE; }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// Environment plus one connection to a data source; statements hang off it.
class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ready() const { return env_.valid() && dbc_.valid(); }
  // wide: through the wide entry points, for a client whose wide values must reach the
  // back end unchanged; otherwise through the 8-bit ones, so that the back end answers
  // as it answers an 8-bit application (some drivers name text types and sizes by it).
  SQLRETURN connect(const std::string& dsn, const std::string& user, const std::string& password, bool wide);
  SQLRETURN driverConnect(const std::string& connectionString, bool wide);
  // force rolls back an open transaction first: used when the client is gone.
  SQLRETURN disconnect(bool force = false);
  bool connected() const { return connected_; }
  // Statement text goes through the wide calls on a wide connection to a driver the
  // driver manager treats as a Unicode driver: it widens 8-bit text byte by byte for one.
  SQLRETURN execDirect(SQLHSTMT stmt, const std::string& sql) const;
  SQLRETURN prepare(SQLHSTMT stmt, const std::string& sql) const;
  SQLHDBC dbc() const { return dbc_.get(); }
  SQLHENV env() const { return env_.get(); }

 private:
  Handle env_;
  Handle dbc_;
  bool textSurvivesWideCalls();
  bool connected_ = false;
  bool wideText_ = false;  // statement text goes through the wide calls
};

}  // namespace qn::exec::backend
