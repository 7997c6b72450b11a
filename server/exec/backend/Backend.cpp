#include "backend/Backend.h"

#include <dlfcn.h>
#include <langinfo.h>
#include <sqlucode.h>

#include "driver/wire/Utf16.h"

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <mutex>

namespace qn::exec::backend {

namespace {
std::atomic<int> g_live{0};

// The driver manager converts between 8-bit and wide text in the character set of
// LC_CTYPE as it stands at each connect, and some drivers set LC_CTYPE from the
// environment during their first connect: without this, the first session converted
// in the "C" locale (byte by byte) and later ones in the environment's. Text on the
// wire is UTF-8, so a locale that is not UTF-8 gives way to C.UTF-8.
void useTextLocale() {
  const char* set = setlocale(LC_CTYPE, "");
  if (!set || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}
}  // namespace

int liveHandles() { return g_live.load(); }

std::vector<DiagRecord> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<DiagRecord> out;
  if (handle == SQL_NULL_HANDLE) return out;
  // A first read into a small buffer tells the two kinds of back end apart: one cuts the
  // message and says so (it is read again whole), the other gives it in pieces of that
  // buffer, as records of their own, which are joined here.
  constexpr SQLSMALLINT kProbe = 64;
  bool continues = false;
  for (SQLSMALLINT i = 1; i < 1000; ++i) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR probe[kProbe] = {};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, probe, kProbe, &len);
    if (!succeeded(rc)) break;
    std::string text(reinterpret_cast<char*>(probe));
    if (rc == SQL_SUCCESS_WITH_INFO && len >= kProbe) {
      std::vector<SQLCHAR> whole(size_t(len) + 1, 0);
      if (succeeded(SQLGetDiagRec(handleType, handle, i, state, &native, whole.data(), SQLSMALLINT(whole.size()),
                                  &len)))
        text = reinterpret_cast<char*>(whole.data());
    }
    std::string code(reinterpret_cast<char*>(state));
    bool full = rc == SQL_SUCCESS && text.size() == size_t(kProbe - 1);
    if (continues && out.back().state == code && out.back().native == native) {
      out.back().message += text;
      out.back().pieces = true;
    } else {
      out.push_back({code, native, text});
    }
    continues = full;
  }
  return out;
}

Handle::~Handle() { release(); }

SQLRETURN Handle::allocate(SQLSMALLINT type, SQLHANDLE parent) {
  release();
  SQLHANDLE h = SQL_NULL_HANDLE;
  SQLRETURN rc = SQLAllocHandle(type, parent, &h);
  if (succeeded(rc)) {
    type_ = type;
    handle_ = h;
    ++g_live;
  }
  return rc;
}

void Handle::release() {
  if (handle_ == SQL_NULL_HANDLE) return;
  SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
  --g_live;
}

void prepareProcess() {
  // The driver manager loads the installer library for each connection and unloads it
  // afterwards, dropping what it cached; keeping it resident saves both.
  static std::once_flag once;
  std::call_once(once, [] {
    dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    useTextLocale();
  });
}

Connection::Connection() {
  prepareProcess();
  if (!succeeded(env_.allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE))) return;
  // Our clients speak ODBC 2.x, so the back end answers in 2.x states and types.
  SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
  dbc_.allocate(SQL_HANDLE_DBC, env_.get());
}

Connection::~Connection() {
  disconnect(true);
  dbc_.release();
  env_.release();
}

namespace {

// Text for a wide entry point: connecting through one makes the driver manager treat the
// back end as a Unicode driver, so wide values (SQL_C_WCHAR) pass to it unchanged instead
// of being narrowed and widened again in the server's locale. Lengths are given: with
// SQL_NTS unixODBC 2.3.11 reads a whole name buffer's worth past the text.
struct Wide {
  std::vector<SQLWCHAR> units;
  explicit Wide(const std::string& text) {
    qn::Utf16 w = qn::toUtf16(text);
    units.assign(w.begin(), w.end());
    units.push_back(0);
  }
  SQLWCHAR* ptr() { return units.data(); }
  SQLSMALLINT length() const { return SQLSMALLINT(std::min<size_t>(units.size() - 1, 32767)); }
};

// The same for an 8-bit entry point (a copy: the calls take non-const text).
struct Narrow {
  std::vector<SQLCHAR> bytes;
  explicit Narrow(const std::string& text) : bytes(text.begin(), text.end()) { bytes.push_back(0); }
  SQLCHAR* ptr() { return bytes.data(); }
  SQLSMALLINT length() const { return SQLSMALLINT(std::min<size_t>(bytes.size() - 1, 32767)); }
};

}  // namespace

// The driver manager widens 8-bit text byte by byte for a driver it treats as a Unicode
// driver, and narrows wide text the same way for one it does not: a text with characters
// of both planes, read back through the wide calls, tells which of the two this is.
bool Connection::textSurvivesWideCalls() {
  const SQLWCHAR in[] = {'S', 'E', 'L', 'E', 'C', 'T', ' ', 0x20AC, 0xD83C, 0xDF1C, 0};
  const SQLINTEGER n = SQLINTEGER(sizeof in / sizeof in[0] - 1);
  SQLWCHAR copy[sizeof in / sizeof in[0]];
  std::copy(std::begin(in), std::end(in), copy);
  SQLWCHAR out[64] = {};
  SQLINTEGER got = 0;
  if (!succeeded(SQLNativeSqlW(dbc_.get(), copy, n, out, 64, &got))) return false;
  return got == n && std::equal(in, in + n, out);
}

SQLRETURN Connection::execDirect(SQLHSTMT stmt, const std::string& sql) const {
  if (!wideText_) {
    std::string copy = sql;
    return SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(copy.data()), SQLINTEGER(copy.size()));
  }
  qn::Utf16 w = qn::toUtf16(sql);
  std::vector<SQLWCHAR> units(w.begin(), w.end());
  units.push_back(0);
  return SQLExecDirectW(stmt, units.data(), SQLINTEGER(units.size() - 1));
}

SQLRETURN Connection::prepare(SQLHSTMT stmt, const std::string& sql) const {
  if (!wideText_) {
    std::string copy = sql;
    return SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(copy.data()), SQLINTEGER(copy.size()));
  }
  qn::Utf16 w = qn::toUtf16(sql);
  std::vector<SQLWCHAR> units(w.begin(), w.end());
  units.push_back(0);
  return SQLPrepareW(stmt, units.data(), SQLINTEGER(units.size() - 1));
}

SQLRETURN Connection::connect(const std::string& dsn, const std::string& user, const std::string& password,
                              bool wide) {
  SQLRETURN rc;
  if (wide) {
    Wide d(dsn), u(user), p(password);
    rc = SQLConnectW(dbc_.get(), d.ptr(), d.length(), user.empty() ? nullptr : u.ptr(), u.length(),
                     password.empty() ? nullptr : p.ptr(), p.length());
  } else {
    Narrow d(dsn), u(user), p(password);
    rc = SQLConnect(dbc_.get(), d.ptr(), d.length(), user.empty() ? nullptr : u.ptr(), u.length(),
                    password.empty() ? nullptr : p.ptr(), p.length());
  }
  connected_ = succeeded(rc);
  wideText_ = connected_ && wide && textSurvivesWideCalls();
  return rc;
}

SQLRETURN Connection::driverConnect(const std::string& connectionString, bool wide) {
  SQLRETURN rc;
  SQLSMALLINT outLen = 0;
  if (wide) {
    Wide in(connectionString);
    std::vector<SQLWCHAR> out(1024, 0);
    rc = SQLDriverConnectW(dbc_.get(), nullptr, in.ptr(), in.length(), out.data(), SQLSMALLINT(out.size()), &outLen,
                           SQL_DRIVER_NOPROMPT);
  } else {
    Narrow in(connectionString);
    std::vector<SQLCHAR> out(2048, 0);
    rc = SQLDriverConnect(dbc_.get(), nullptr, in.ptr(), in.length(), out.data(), SQLSMALLINT(out.size()), &outLen,
                          SQL_DRIVER_NOPROMPT);
  }
  connected_ = succeeded(rc);
  wideText_ = connected_ && wide && textSurvivesWideCalls();
  return rc;
}

SQLRETURN Connection::disconnect(bool force) {
  if (!connected_) return SQL_SUCCESS;
  SQLRETURN rc = SQLDisconnect(dbc_.get());
  if (!succeeded(rc) && force) {
    // An open transaction blocks the disconnect; a dropped client cannot finish it.
    SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    rc = SQLDisconnect(dbc_.get());
  }
  connected_ = !succeeded(rc);
  return rc;
}

}  // namespace qn::exec::backend
