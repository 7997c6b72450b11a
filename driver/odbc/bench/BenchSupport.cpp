/*
 * Supports a benchmark program: it checks ODBC calls, opens driver-manager connections and
 * statements, starts the bridge server as a child process, creates and starts a temporary
 * PostgreSQL cluster, and reads peak memory. Every fatal error goes through die. die uses
 * file-scope globals, set by Server, PgCluster and removeOnFailure, to kill the server, stop the
 * cluster and delete the work folder before exiting with status 1. Server and PgCluster register
 * themselves once started and unregister in their destructors, so die tears down only what is
 * live. PgCluster reports setup trouble in its failure field instead of dying.
 */
#include "BenchSupport.h"
#include "LoopbackPorts.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace bench {

namespace {

// What a failed run must not leave behind: the bridge server, the cluster, the folder.
pid_t g_server = -1;
// Set only by a started PgCluster. die calls its destructor explicitly because std::exit does not
// run destructors of automatic objects. The destructor clears this pointer and running, so the
// cluster is stopped once.
PgCluster *g_cluster = nullptr;
fs::path g_folder;

} // namespace

void die(const std::string &what) {
    std::fprintf(stderr, "odbc_bench: %s\n", what.c_str());
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
    }
    if (g_cluster)
        g_cluster->~PgCluster();
    if (!g_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(g_folder, ignored);
    }
    std::exit(1);
}

void removeOnFailure(const fs::path &folder) { g_folder = folder; }

namespace {

// Reads only the first diagnostic record. A message too long for the 512-byte buffer makes the
// call return SQL_SUCCESS_WITH_INFO, which this reports as no diagnostics.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    SQLCHAR state[6] = {}, msg[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS)
        return std::string(reinterpret_cast<char *>(state)) + " " + reinterpret_cast<char *>(msg);
    return "no diagnostics";
}

// The key must include the colon, as in "VmHWM:". After a first word that does not match, the rest
// of that line, up to 4096 characters, is skipped. Returns -1 when the key is absent or the file
// cannot be read.
long statusKb(const char *key) {
    std::ifstream in("/proc/self/status");
    std::string name;
    long value = 0;
    while (in >> name) {
        if (name == key) {
            in >> value;
            return value;
        }
        in.ignore(4096, '\n');
    }
    return -1;
}

// PostgreSQL refuses to run as root: as root, its tools run as the postgres user.
std::string asPostgres() { return geteuid() == 0 ? "runuser -u postgres -- " : ""; }

// Picks the newest version from 17 down to 13 that has initdb under the Debian layout, or an empty
// string when none does.
std::string pgBin() {
    for (const char *v : {"17", "16", "15", "14", "13"}) {
        const fs::path p = fs::path("/usr/lib/postgresql") / v / "bin";
        if (fs::exists(p / "initdb"))
            return p.string();
    }
    return std::string();
}

} // namespace

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char *what) {
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        die(std::string(what) + ": " + diagnostics(type, h));
}

Connection::Connection(const std::string &connect) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(connect.c_str())), SQL_NTS,
                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, connect.c_str());
}

Connection::~Connection() {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

SQLHSTMT Connection::statement() {
    SQLHSTMT s = nullptr;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s), SQL_HANDLE_DBC, dbc, "allocating a statement");
    return s;
}

void exec(SQLHSTMT s, const std::string &sql) {
    check(SQLExecDirect(s, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT,
          s, sql.c_str());
}

// The child sends stderr to server.log and execs the server on port 0 with a port file. It exits
// with 126 when the log cannot be opened and with 127 when exec fails. The parent polls the port
// file every 50 ms, up to 100 times (about 5 seconds).
Server::Server(const std::string &exe, const fs::path &dir) {
    const fs::path portFile = dir / "port";
    const std::string log = (dir / "server.log").string();
    pid = fork();
    if (pid == 0) {
        if (!std::freopen(log.c_str(), "w", stderr))
            _exit(126);
        execl(exe.c_str(), exe.c_str(), "--listen", "127.0.0.1", "--port", "0", "--port-file", portFile.c_str(),
              "--config", (dir / "server.conf").c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 100 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream(portFile) >> port;
    }
    // Registered before the port check, so die also kills a child that started but never wrote its
    // port.
    g_server = pid;
    if (port == 0)
        die("quillnet-server did not start; see " + log);
}

Server::~Server() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    g_server = -1;
}

// The cluster uses trust authentication, a port from unusedPort, and its own folder as the socket
// directory. initdb and pg_ctl output goes to pg.log next to the folder.
PgCluster::PgCluster(const fs::path &where) : dir(where) {
    const std::string bin = pgBin();
    if (bin.empty()) {
        failure = "no PostgreSQL server installed (Debian packages postgresql and odbc-postgresql)";
        return;
    }
    fs::create_directories(dir);
    if (geteuid() == 0) {
        // The cluster's folder, and the way to it, must be open to the postgres user.
        fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        if (std::system(("chown postgres: '" + dir.string() + "'").c_str()) != 0) {
            failure = "cannot hand " + dir.string() + " to the postgres user";
            return;
        }
    }
    const std::string log = (dir.parent_path() / "pg.log").string();
    const std::string init = asPostgres() + bin + "/initdb -D '" + dir.string() +
                             "' -A trust -U postgres -E UTF8 --locale=C.UTF-8 > '" + log + "' 2>&1";
    if (std::system(init.c_str()) != 0) {
        failure = "initdb failed; see " + log;
        return;
    }
    port = qn::test::unusedPort();
    const std::string start = asPostgres() + bin + "/pg_ctl -D '" + dir.string() + "' -o \"-p " +
                              std::to_string(port) + " -k '" + dir.string() +
                              "' -c listen_addresses=127.0.0.1 -c fsync=off\" -w -l '" + dir.string() +
                              "/server.log' start >> '" + log + "' 2>&1";
    if (std::system(start.c_str()) != 0) {
        failure = "pg_ctl start failed; see " + log;
        return;
    }
    // Set only after pg_ctl -w reports a successful start, so die and the destructor stop only a
    // running cluster.
    running = true;
    g_cluster = this;
}

PgCluster::~PgCluster() {
    g_cluster = nullptr;
    if (!running)
        return;
    running = false;
    // pgBin is looked up again here, since the folder of binaries is not stored.
    const std::string stop = asPostgres() + pgBin() + "/pg_ctl -D '" + dir.string() + "' -m fast -w stop > /dev/null 2>&1";
    if (std::system(stop.c_str()) != 0)
        std::fprintf(stderr, "odbc_bench: the PostgreSQL cluster in %s did not stop\n", dir.c_str());
}

// VmHWM is the process's peak resident set size in kB, or -1 when it cannot be read.
long peakResidentKb() { return statusKb("VmHWM:"); }

} // namespace bench
