// Shared fixture of the direct driver tests: an environment and a connection handle.
#pragma once

#include "DriverApi.h"
#include "LoopbackPorts.h"
#include "Proxy.h"

#include <fstream>
#include <map>
#include <memory>
#include <vector>

// Reads the port number from the file named port in the directory given by ODBCSYSINI; if that
// file cannot be opened or read, the result stays 0.
inline int serverPort() {
    std::ifstream in(std::string(std::getenv("ODBCSYSINI")) + "/port");
    int port = 0;
    in >> port;
    return port;
}

using qn::test::unusedPort;

// Makes a non-null window handle from a fixed integer; nothing here ever uses it as a real window.
inline SQLHWND fakeWindow() { return reinterpret_cast<SQLHWND>(0x1234); }

// SetUp allocates the environment and then a connection from it; TearDown frees them in reverse
// order and skips any handle still null, so it also runs after SetUp stopped early.
class Direct : public ::testing::Test {
protected:
    DriverApi api;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;

    void SetUp() override {
        ASSERT_NE(api.lib, nullptr) << dlerror();
        ASSERT_EQ(api.SQLAllocEnv(&env), SQL_SUCCESS);
        ASSERT_EQ(api.SQLAllocConnect(env, &dbc), SQL_SUCCESS);
    }
    void TearDown() override {
        if (dbc) {
            api.SQLDisconnect(dbc);
            api.SQLFreeConnect(dbc);
        }
        if (env)
            api.SQLFreeEnv(env);
    }
    SQLRETURN driverConnect(const std::string &in, SQLCHAR *out = nullptr, SQLSMALLINT cap = 0,
                            SQLSMALLINT *outLen = nullptr, SQLUSMALLINT mode = SQL_DRIVER_NOPROMPT,
                            SQLHWND window = nullptr) {
        return api.SQLDriverConnect(dbc, window, reinterpret_cast<SQLCHAR *>(const_cast<char *>(in.c_str())),
                                    SQL_NTS, out, cap, outLen, mode);
    }
    // Builds the connection string from the port (port 5000 gives DSN=quill;QNETPORT=5000) and
    // prints the first diagnostic's message if connecting fails.
    void connectVia(int port) {
        ASSERT_EQ(driverConnect("DSN=quill;QNETPORT=" + std::to_string(port)), SQL_SUCCESS)
            << nextError(api, env, dbc, nullptr).message;
    }
    Diag connError() { return nextError(api, env, dbc, nullptr); }
    SQLHSTMT newStatement() {
        SQLHSTMT s = nullptr;
        EXPECT_EQ(api.SQLAllocStmt(dbc, &s), SQL_SUCCESS) << connError().message;
        return s;
    }
    SQLRETURN exec(SQLHSTMT s, const std::string &sql) {
        return api.SQLExecDirect(s, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQL_NTS);
    }
    // The diagnostic call's own return must be SQL_SUCCESS, which means a record existed; the
    // expected text is compared with kPrefix in front of it.
    void expectError(const Diag &d, const char *state, int native, const std::string &text) {
        EXPECT_EQ(d.rc, SQL_SUCCESS);
        EXPECT_EQ(d.state, state);
        EXPECT_EQ(d.native, native);
        EXPECT_EQ(d.message, kPrefix + text);
    }
};

inline const std::string kLost = "Connection Lost! All statements and connections have been closed.";
inline const std::string kNotCapable = "Driver not capable.";


// A string as it travels scrambled: reversed, bit 0x08 of every byte flipped.
inline std::string scrambledForm(const std::string &text) {
    // Example: "ab" reverses to "ba", then 'b' (0x62) becomes 'j' (0x6A) and 'a' (0x61) becomes
    // 'i' (0x69), giving "ji"; applying it twice gives back the input.
    std::string r(text.rbegin(), text.rend());
    for (char &c : r)
        c = static_cast<char>(c ^ 0x08);
    return r;
}
