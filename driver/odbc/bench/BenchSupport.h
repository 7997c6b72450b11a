// Pieces of the fetch benchmark: connections, the bridge server and a throwaway
// PostgreSQL cluster, each started and stopped by the benchmark itself.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace bench {

// Reports, stops the server and cluster still running, removes the folder, exits 1.
[[noreturn]] void die(const std::string &what);
void removeOnFailure(const std::filesystem::path &folder);
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char *what);

struct Connection {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    explicit Connection(const std::string &connect);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    SQLHSTMT statement();
};

void exec(SQLHSTMT s, const std::string &sql);

// quillnet-server on a free loopback port, with its log in `dir`.
struct Server {
    pid_t pid = -1;
    int port = 0;
    Server(const std::string &exe, const std::filesystem::path &dir);
    ~Server();
};

// A PostgreSQL cluster in `dir`, listening on 127.0.0.1 only; stopped on destruction.
struct PgCluster {
    std::filesystem::path dir;
    int port = 0;
    bool running = false;
    std::string failure; // why it did not start
    explicit PgCluster(const std::filesystem::path &dir);
    ~PgCluster();
};

// Peak resident memory of this process in kB.
long peakResidentKb();

} // namespace bench
