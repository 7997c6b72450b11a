// Fetch speed through the Quill Net bridge (driver -> quillnet-server -> back end)
// against the same back end read directly through unixODBC, for SQLite and for a
// throwaway PostgreSQL cluster the benchmark starts on 127.0.0.1.
//   odbc_bench [--rows N] [--bulk N] [--runs N] [--server PATH] [--driver PATH] [--only sqlite|postgresql]
// Paths default to the program folder this benchmark runs from.
#include "BenchSupport.h"

#include "../tests/e2e/Proxy.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

using Clock = std::chrono::steady_clock;

// Bound binds the three columns once, before the fetch loop. GetData calls SQLGetData for each
// column after every fetch, the path where the bridge may need requests of its own.
enum class Mode { Bound, GetData };

// A back end as the benchmark drives it: a display name that also picks the column spelling in
// populate, one data source reached both directly and by the bridge server, and a fill statement.
struct Backend {
    std::string name;
    std::string serverDsn; // the server's (and the direct) data source
    // The fill statement must contain {N}; only its first occurrence is replaced by the row count.
    std::string fill;      // statement generating the rows, with {N} for the count
};

// Fills the table over a direct connection, not through the bridge. The table is dropped and made
// again on every call, so each back end starts from exactly `rows` rows.
void populate(const Backend &b, long rows) {
    Connection c("DSN=" + b.serverDsn);
    SQLHSTMT s = c.statement();
    exec(s, "DROP TABLE IF EXISTS bench");
    // PostgreSQL takes a double column as DOUBLE PRECISION; SQLite accepts DOUBLE as written.
    exec(s, b.name == "SQLite" ? "CREATE TABLE bench(id INTEGER, name VARCHAR(50), price DOUBLE)"
                               : "CREATE TABLE bench(id INTEGER, name VARCHAR(50), price DOUBLE PRECISION)");
    std::string fill = b.fill;
    fill.replace(fill.find("{N}"), 3, std::to_string(rows));
    exec(s, fill);
    SQLFreeHandle(SQL_HANDLE_STMT, s);
}

// The outcome of one pass over the result: rows counted, seconds from before the execute to the
// end of the loop, and seconds to the first row.
struct Read {
    long rows = 0;
    double seconds = 0;
    double firstRowSeconds = 0;
    // This stays 0 when no relay is given.
    long loopRequests = 0; // requests a relay saw during the fetch loop
};

// Reads up to `limit` rows (every row when 0) the way the mode says.
Read readAll(Connection &c, Mode mode, long limit, const Proxy *relay = nullptr) {
    SQLHSTMT s = c.statement();
    std::string sql = "SELECT id, name, price FROM bench";
    // LIMIT bounds the sample that requestsFor reads through the relay; both back ends accept the
    // clause.
    if (limit > 0)
        sql += " LIMIT " + std::to_string(limit);
    SQLINTEGER id = 0;
    // Fits the 50 characters of the VARCHAR(50) column plus the terminator.
    char name[51] = {};
    double price = 0;
    SQLLEN ind[3] = {};
    Read r;
    // The clock starts before the execute, so both times include executing the statement.
    const auto start = Clock::now();
    exec(s, sql);
    if (mode == Mode::Bound) {
        // Bound after the execute, once; every SQLFetch then fills id, name and price on its own.
        SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, &ind[0]);
        SQLBindCol(s, 2, SQL_C_CHAR, name, sizeof name, &ind[1]);
        SQLBindCol(s, 3, SQL_C_DOUBLE, &price, 0, &ind[2]);
    }
    double checksum = 0;
    // Counted after the execute and the binding, so only requests made by the fetch loop enter
    // loopRequests.
    const long requestsBefore = relay ? relay->requests() : 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(s);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, s, "fetch");
        if (mode == Mode::GetData) {
            SQLGetData(s, 1, SQL_C_SLONG, &id, 0, &ind[0]);
            SQLGetData(s, 2, SQL_C_CHAR, name, sizeof name, &ind[1]);
            SQLGetData(s, 3, SQL_C_DOUBLE, &price, 0, &ind[2]);
        }
        // Taken after the first fetch and, in GetData mode, its three SQLGetData calls.
        if (r.rows == 0)
            r.firstRowSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Every fill statement makes ids from 1 and prices of id × 0.25, so one delivered row adds
        // at least 1.25. For example row 4 adds 4 + 1.0.
        checksum += price + id;
        ++r.rows;
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.loopRequests = relay ? relay->requests() - requestsBefore : 0;
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    // A sum of zero or below after any row means the buffers never received values.
    if (checksum <= 0 && r.rows > 0)
        die("rows arrived without values");
    return r;
}

// Time to the first row: execute and one fetch, the median of five.
double firstRowMs(const std::string &connect, Mode mode, const std::string &sql) {
    // The connection is opened once, outside the timing. Each of the five tries uses a new
    // statement, so only the execute and the first fetch are timed.
    Connection c(connect);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        SQLHSTMT s = c.statement();
        SQLINTEGER id = 0;
        SQLLEN ind = 0;
        const auto start = Clock::now();
        exec(s, sql);
        if (mode == Mode::Bound)
            SQLBindCol(s, 1, SQL_C_SLONG, &id, 0, &ind);
        // Only one row is fetched; the statement is then freed with the rest unread.
        check(SQLFetch(s), SQL_HANDLE_STMT, s, "first fetch");
        if (mode == Mode::GetData)
            SQLGetData(s, 1, SQL_C_SLONG, &id, 0, &ind);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
    // Sorted, the middle of five is index 2. For example 2.9, 3.0, 3.1, 3.3, 5.0 gives 3.1, so one
    // slow try does not move the result.
    std::sort(times.begin(), times.end());
    return times[2];
}

// The path of this very executable, so the --client-peak child runs the same program. It relies on
// Linux /proc.
std::string self() { return fs::canonical("/proc/self/exe").string(); }

// CPU seconds (user + system) a process has used so far.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    // utime and stime are fields 14 and 15; the name (field 2) holds no blanks here.
    for (int i = 1; i <= 15 && in >> field; ++i)
        if (i >= 14)
            ticks += std::atof(field.c_str());
    // Ticks become seconds by the clock-tick rate. For example 250 ticks at 100 per second is 2.5
    // s.
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Every field comes from the same run, the fastest one.
struct Timed {
    double rowsPerSecond = 0;    // the best of the runs: the machine is shared
    double streamRowsPerSecond = 0; // after the first row, in that run
    double clientUsPerRow = 0;   // CPU of this process per row, in that run
    double serverUsPerRow = 0;   // CPU of the bridge server per row (0 when direct)
};

// Each run opens its own connection before the CPU readings are taken, so connecting costs neither
// time nor CPU here. A server pid of 0 means a direct read with no server CPU.
Timed timedRead(const std::string &connect, Mode mode, long rows, pid_t server, int runs) {
    Timed best;
    for (int run = 0; run < runs; ++run) {
        Connection c(connect);
        const double client0 = cpuSeconds(getpid()), server0 = server > 0 ? cpuSeconds(server) : 0;
        const Read r = readAll(c, mode, 0);
        // Every run must return the whole table; a short read ends the benchmark.
        if (r.rows != rows)
            die("read " + std::to_string(r.rows) + " rows instead of " + std::to_string(rows));
        const double rate = r.rows / r.seconds;
        if (rate > best.rowsPerSecond) {
            best.rowsPerSecond = rate;
            // The rate after the first row. For example 1,000,000 rows in 2.0 s with the first row
            // at 0.5 s gives 999,999 / 1.5, about 666,666 rows/s.
            best.streamRowsPerSecond = double(r.rows - 1) / (r.seconds - r.firstRowSeconds);
            // CPU per row in microseconds. For example 1.2 s of CPU over 1,000,000 rows is 1.2 µs
            // per row.
            best.clientUsPerRow = (cpuSeconds(getpid()) - client0) * 1e6 / double(rows);
            best.serverUsPerRow = server > 0 ? (cpuSeconds(server) - server0) * 1e6 / double(rows) : 0;
        }
    }
    return best;
}

// Peak resident memory of a fresh client process that reads every row, in MB.
double clientPeakMb(const std::string &connect, Mode mode) {
    // Runs this program again with --client-peak and reads the one number it prints. The child
    // inherits ODBCSYSINI and ODBCINI from main, so it finds the same driver and data source
    // files.
    const std::string command = "'" + self() + "' --client-peak " + (mode == Mode::Bound ? "bound" : "getdata") +
                                " '" + connect + "'";
    FILE *child = popen(command.c_str(), "r");
    long kb = -1;
    // If the child does not start or prints no number, kb stays -1, and the report shows about
    // -0.001 MB.
    if (!child || std::fscanf(child, "%ld", &kb) != 1)
        kb = -1;
    if (child)
        pclose(child);
    return kb / 1024.0;
}

// Requests the relay saw while the fetch loop read `rows` rows.
long requestsFor(const Proxy &relay, const std::string &connect, Mode mode, long rows) {
    // Reads exactly `rows` rows through the relay by way of a LIMIT and returns the requests made
    // during the fetch loop alone.
    Connection c(connect);
    const Read r = readAll(c, mode, rows, &relay);
    if (r.rows != rows)
        die("the sample read " + std::to_string(r.rows) + " rows");
    return r.loopRequests;
}

// Order of work: fill the table, start a bridge server, alternate the timed reads, then measure
// memory, request counts and first-row times, and print. The server and the relay stop when this
// function returns.
void runBackend(const Backend &b, long rows, long bulk, int runs, const std::string &serverExe, const fs::path &dir) {
    std::printf("\n== %s: populating %ld rows of (int, varchar(50), double)...\n", b.name.c_str(), rows);
    std::fflush(stdout);
    populate(b, rows);
    Server srv(serverExe, dir);
    const std::string bridge =
        "DRIVER=QuillNet;QNETSRV=127.0.0.1;QNETDSN=" + b.serverDsn + ";QNETPORT=" + std::to_string(srv.port);
    const std::string bulkKey = ";BulkRowset=" + std::to_string(bulk);
    const std::string direct = "DSN=" + b.serverDsn;

    // Direct and bridge runs take turns, so a burst of load elsewhere hits both.
    Timed directBound, bridgeBound, directGet, bridgeGet;
    // Each round times all four combinations once (runs = 1), and keepBest keeps the fastest per
    // combination across rounds.
    for (int round = 0; round < runs; ++round) {
        auto keepBest = [](Timed &best, const Timed &t) {
            if (t.rowsPerSecond > best.rowsPerSecond)
                best = t;
        };
        keepBest(directBound, timedRead(direct, Mode::Bound, rows, 0, 1));
        keepBest(bridgeBound, timedRead(bridge + bulkKey, Mode::Bound, rows, srv.pid, 1));
        keepBest(directGet, timedRead(direct, Mode::GetData, rows, 0, 1));
        keepBest(bridgeGet, timedRead(bridge + bulkKey, Mode::GetData, rows, srv.pid, 1));
    }
    // The GetData cache alone: bulk reading, on by default, turned off.
    const Timed bridgeCache = timedRead(bridge + ";BulkRowset=0", Mode::GetData, rows, srv.pid, 1);
    // Each figure comes from a child process of its own, so one measurement's memory does not
    // carry into the next.
    const double peakDirect = clientPeakMb(direct, Mode::Bound);
    const double peakBound = clientPeakMb(bridge + bulkKey, Mode::Bound);
    const double peakGet = clientPeakMb(bridge + bulkKey, Mode::GetData);

    // Round trips, counted by a relay on a sample of the rows.
    const long sample = std::min(rows, 20L * bulk);
    // The relay listens on a port of its own and forwards to the server. The relayed string sends
    // the driver there so the relay can count each request.
    Proxy relay(srv.port);
    const std::string relayed =
        "DRIVER=QuillNet;QNETSRV=127.0.0.1;QNETDSN=" + b.serverDsn + ";QNETPORT=" + std::to_string(relay.port());
    // Rounded-up division. For example a sample of 20,000 with bulk 1000 gives 20 blocks, and 1500
    // rows with bulk 1000 give 2.
    const long blocks = (sample + bulk - 1) / bulk;
    const long tripsBound = requestsFor(relay, relayed + bulkKey, Mode::Bound, sample);
    const long tripsGet = requestsFor(relay, relayed + bulkKey, Mode::GetData, sample);
    // Without bulk reading each row costs a fetch request, so this sample is held at 2000 rows.
    const long cacheSample = std::min(rows, 2000L);
    const long tripsCache = requestsFor(relay, relayed + ";BulkRowset=0", Mode::GetData, cacheSample);

    // The whole table and a LIMIT 100 result show whether result size changes the time to the
    // first row.
    const std::string whole = "SELECT id, name, price FROM bench", some = whole + " LIMIT 100";
    const double firstDirect = firstRowMs(direct, Mode::Bound, whole);
    const double firstBridge = firstRowMs(bridge + bulkKey, Mode::Bound, whole);
    const double firstDirectSmall = firstRowMs(direct, Mode::Bound, some);
    const double firstBridgeSmall = firstRowMs(bridge + bulkKey, Mode::Bound, some);

    std::printf("%-38s %13s %13s %6s %21s  %s\n", "fetch (best of the runs)", "direct rows/s", "bridge rows/s",
                "ratio", "after row 1: ratio", "CPU us/row: direct | bridge client + server");
    // The first ratio is bridge over direct on the best rates; the second uses the rates after the
    // first row, from the same runs.
    auto line = [](const std::string &what, const Timed &d, const Timed &br) {
        std::printf("%-38s %13.0f %13.0f %6.2f %21.2f  %.2f | %.2f + %.2f\n", what.c_str(), d.rowsPerSecond,
                    br.rowsPerSecond, br.rowsPerSecond / d.rowsPerSecond,
                    br.streamRowsPerSecond / d.streamRowsPerSecond, d.clientUsPerRow, br.clientUsPerRow,
                    br.serverUsPerRow);
    };
    line("bound columns, bulk reading " + std::to_string(bulk), directBound, bridgeBound);
    line("SQLGetData per column, BulkRowset=" + std::to_string(bulk), directGet, bridgeGet);
    // Compared with the same direct SQLGetData runs as the line above, with bulk reading off on
    // the bridge.
    line("SQLGetData per column, GetData cache", directGet, bridgeCache);
    std::printf("requests during the fetch loop, counted by a relay:\n");
    std::printf("  bound, bulk reading:   %ld for %ld rows (%ld blocks of %ld; one more request finds the end)\n",
                tripsBound, sample, blocks, bulk);
    std::printf("  SQLGetData, BulkRowset: %ld for %ld rows (row 1: one fetch and three SQLGetData; then blocks)\n",
                tripsGet, sample);
    std::printf("  SQLGetData, GetData cache alone: %ld for %ld rows (one fetch per row, three SQLGetData on row "
                "1, one fetch finds the end)\n",
                tripsCache, cacheSample);
    std::printf("time to first row, bound, median of 5: every row: direct %.2f ms, bridge %.2f ms, difference "
                "%+.2f ms; LIMIT 100: direct %.2f ms, bridge %.2f ms, difference %+.2f ms\n",
                firstDirect, firstBridge, firstBridge - firstDirect, firstDirectSmall, firstBridgeSmall,
                firstBridgeSmall - firstDirectSmall);
    std::printf("client peak resident memory reading every row (own process): direct bound %.1f MB, "
                "bridge bound %.1f MB, bridge SQLGetData %.1f MB\n",
                peakDirect, peakBound, peakGet);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    // The child mode used by clientPeakMb: argv[2] is the mode and argv[3] the connection string.
    // It prints the peak in kB and returns before any setup, because the parent has already
    // written the ini files and set the environment.
    if (argc == 4 && std::string(argv[1]) == "--client-peak") {
        // A client process of its own, so its memory is the client's alone.
        Connection c(argv[3]);
        readAll(c, std::string(argv[2]) == "bound" ? Mode::Bound : Mode::GetData, 0);
        std::printf("%ld\n", peakResidentKb());
        return 0;
    }
    // Defaults: a million rows, blocks of 1000, best of 3.
    long rows = 1000000, bulk = 1000;
    int runs = 3;
    std::string only;
    const fs::path home = fs::canonical("/proc/self/exe").parent_path();
    std::string server = (home / "quillnet-server").string(), driver = (home / "libquillnet.so").string();
    // Options are read in pairs. A last option without a value is never looked at; for example
    // argc 2 skips the loop.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rows")
            rows = std::atol(argv[i + 1]);
        else if (a == "--bulk")
            bulk = std::atol(argv[i + 1]);
        else if (a == "--server")
            server = argv[i + 1];
        else if (a == "--driver")
            driver = argv[i + 1];
        else if (a == "--only")
            only = argv[i + 1];
        else if (a == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else
            die("usage: odbc_bench [--rows N] [--bulk N] [--runs N] [--server PATH] [--driver PATH] [--only sqlite|postgresql]");
    }
    // A bulk block of 1 is refused.
    if (rows < 1 || bulk < 2)
        die("--rows must be positive and --bulk at least 2");
    // mkdtemp replaces the six X characters with a unique suffix and creates the folder.
    char pattern[] = "/tmp/qn-bench-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    // From here on, die also removes this folder.
    removeOnFailure(dir);
    std::ofstream(dir / "server.conf") << "maxmessagesize = 1048576\nExpose = sqlite, postgresql\n";
    // Points unixODBC at the folder's files, so every connection, direct or bridged, resolves its
    // data source and driver names there.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    {
        std::ofstream(dir / "odbcinst.ini")
            << "[QuillNet]\nDriver = " << driver
            << "\nExFetchMapping = 0\n\n[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n\n"
            << "[PostgreSQL]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so\n";
        // Only the sqlite source is written now; the postgresql section is appended once the
        // cluster's port is known.
        std::ofstream(dir / "odbc.ini") << "[sqlite]\nDriver = SQLite3\nDatabase = " << (dir / "bench.db").string()
                                        << "\n";
    }
    double load[3] = {};
    // The load average is printed because the runs compete with whatever else the machine is
    // doing.
    getloadavg(load, 3);
    std::printf("odbc_bench: %ld rows, bulk rowset %ld, best of %d runs, %u processors, load average %.2f\n", rows,
                bulk, runs, std::thread::hardware_concurrency(), load[0]);
    if (only.empty() || only == "sqlite") {
        const Backend sqlite{"SQLite", "sqlite",
                             "INSERT INTO bench WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < {N}) SELECT i, 'item number ' || i || ' of the benchmark table', i * 0.25 "
                             "FROM n"};
        runBackend(sqlite, rows, bulk, runs, server, dir);
    }
    if (only.empty() || only == "postgresql") {
        // If the cluster cannot start, PostgreSQL is skipped with its reason while SQLite results
        // stay valid. The cluster stops when pg leaves this block.
        PgCluster pg(dir / "pg");
        if (!pg.running) {
            std::printf("\n== PostgreSQL: skipped, %s\n", pg.failure.c_str());
        } else {
            // Appended, so the sqlite section written earlier stays in place.
            std::ofstream(dir / "odbc.ini", std::ios::app)
                << "\n[postgresql]\nDriver = PostgreSQL\nServername = 127.0.0.1\nPort = " << pg.port
                << "\nDatabase = postgres\nUsername = postgres\n";
            const Backend postgres{"PostgreSQL", "postgresql",
                                   "INSERT INTO bench SELECT i, 'item number ' || i || ' of the benchmark table', "
                                   "i * 0.25 FROM generate_series(1, {N}) AS i"};
            runBackend(postgres, rows, bulk, runs, server, dir);
        }
    }
    fs::remove_all(dir);
    return 0;
}
