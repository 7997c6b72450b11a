/*
 * Exercises the server configuration: loadConfigText on literal text, parseCommandLine with a
 * temporary file, and isExposed on the parsed result. Valid input is checked field by field
 * against defaults and parsed values. Invalid input must fail and leave an error containing an
 * expected fragment, such as a line number, key name or quoted keyword. Data-source sections, the
 * Expose list and AllowFrom networks together decide which client may reach which data source.
 */
#include "core/Access.h"
#include "core/ServerConfig.h"

#include <gtest/gtest.h>

namespace qn::server {
namespace {

// A default-constructed config listens only on loopback, with no encryption and maxStatements 0.
TEST(ServerConfigTest, DefaultsListenOnLoopbackOnTheStandardPort) {
    const ServerConfig c;
    EXPECT_EQ(c.listenAddress, "127.0.0.1");
    EXPECT_EQ(c.port, 4545);
    EXPECT_EQ(c.encryption, "");
    EXPECT_EQ(c.maxStatements, 0u);
}

// Comment lines start with # or ;. Key names and the [Server] header match in any case, a trailing
// \r is dropped, and Options accepts hex, so 0x5 becomes 5.
TEST(ServerConfigTest, ReadsKnownKeysInAnyCase) {
    ServerConfig c;
    std::string error;
    ASSERT_TRUE(loadConfigText("# comment\n"
                               "; another\n"
                               "[Server]\n"
                               "\n"
                               "Listen = 0.0.0.0\n"
                               "PORT=5000\r\n"
                               "encryption = aes.qex\n"
                               "Options = 0x5\n"
                               "MaxMessageSize = 200000\n"
                               "MaxStatements = 12\n"
                               "MaxConnections = 3\n"
                               "DataSource = sales\n",
                               c, error))
        << error;
    EXPECT_EQ(c.listenAddress, "0.0.0.0");
    EXPECT_EQ(c.port, 5000);
    EXPECT_EQ(c.encryption, "aes.qex");
    EXPECT_EQ(c.grantableOptions, 5u);
    EXPECT_EQ(c.maxMessageSize, 200000u);
    EXPECT_EQ(c.maxStatements, 12u);
    EXPECT_EQ(c.maxConnections, 3u);
    // Keys the core does not know stay available to request executors.
    EXPECT_EQ(c.value("datasource").value_or(""), "sales");
    // value() lookups ignore case, and an absent key yields nullopt rather than an empty string.
    EXPECT_EQ(c.value("DATASOURCE").value_or(""), "sales");
    EXPECT_FALSE(c.value("missing").has_value());
}

TEST(ServerConfigTest, RejectsBadLinesWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"Port = 70000", "line 1"},
        {"\nPort = -1", "line 2"},
        {"Port = 12ab", "line 1"},
        {"Port =", "line 1"},
        {"Options = 32", "Options"},
        {"MaxMessageSize = 100", "MaxMessageSize"},
        {"MaxMessageSize = 999999999999", "MaxMessageSize"},
        {"MaxConnections = 0", "MaxConnections"},
        {"Listen =", "listen"},
        {"just words", "expected key = value"},
        {"= value", "expected key = value"},
    };
    for (const Case& c : cases) {
        ServerConfig config;
        std::string error;
        EXPECT_FALSE(loadConfigText(c.text, config, error)) << c.text;
        // The error must name the place or key, not merely report that parsing failed.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ServerConfigTest, DataSourceSectionsAndExpose) {
    ServerConfig c;
    std::string error;
    ASSERT_TRUE(loadConfigText("Expose = Sales, inventory\n"
                               "Port = 5000\n"
                               "[datasource sales]\n"
                               "AllowFrom = 127.0.0.1/32, 10.0.0.0/8\n"
                               "allowfrom = 192.168.1.7\n"
                               "ForwardKeywords = ReadOnly, Timeout\n"
                               "[server]\n"
                               "MaxStatements = 3\n"
                               "[DataSource   archive ]\n"
                               "AllowFrom = 0.0.0.0/0\n",
                               c, error))
        << error;
    EXPECT_EQ(c.maxStatements, 3u) << "a non-data-source section returns to top-level keys";
    EXPECT_EQ(c.exposedNames(), (std::vector<std::string>{"Sales", "inventory"}));
    const DataSourcePolicy* sales = c.dataSource("SALES");
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->exposed);
    ASSERT_EQ(sales->allowFrom.size(), 3u);
    EXPECT_EQ(sales->allowFrom[1].text(), "10.0.0.0/8");
    EXPECT_EQ(sales->allowFrom[2].text(), "192.168.1.7/32");
    EXPECT_EQ(sales->forwardKeywords, (std::vector<std::string>{"ReadOnly", "Timeout"}));
    const DataSourcePolicy* archive = c.dataSource("archive");
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(archive->exposed) << "a section alone exposes nothing";
    EXPECT_EQ(c.dataSource("nosuch"), nullptr);
    EXPECT_FALSE(c.value("allowfrom").has_value()) << "section keys are not top-level keys";
}

TEST(ServerConfigTest, NothingIsExposedByDefault) {
    const ServerConfig c;
    EXPECT_TRUE(c.exposedNames().empty());
    EXPECT_FALSE(isExposed(c, "sales", "127.0.0.1"));
}

TEST(ServerConfigTest, AccessByDataSourceAndClientNetwork) {
    ServerConfig c;
    std::string error;
    // Here "open" is exposed without any section, and "hidden" has a section that allows everyone
    // but is not in Expose.
    ASSERT_TRUE(loadConfigText("Expose = open, lan\n"
                               "[datasource lan]\n"
                               "AllowFrom = 10.0.0.0/8, 192.168.1.7\n"
                               "[datasource hidden]\n"
                               "AllowFrom = 0.0.0.0/0\n",
                               c, error))
        << error;
    struct Case {
        const char* dataSource;
        const char* client;
        bool allowed;
    };
    const Case cases[] = {
        {"open", "203.0.113.9", true},    {"OPEN", "127.0.0.1", true},
        {"lan", "10.200.3.4", true},      {"lan", "11.0.0.1", false},
        {"Lan", "192.168.1.7", true},     {"lan", "192.168.1.8", false},
        {"lan", "not an address", false}, {"hidden", "10.0.0.1", false},
        {"nosuch", "127.0.0.1", false},   {"", "127.0.0.1", false},
        {"open ", "127.0.0.1", false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(isExposed(c, k.dataSource, k.client), k.allowed)
            << k.dataSource << " from " << k.client;
    }
}

TEST(ServerConfigTest, RejectsBadDataSourceSections) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"[datasource]\nAllowFrom = 1.2.3.4", "line 1"},
        {"[datasource a\n", "line 1"},
        {"[datasource a]\nAllowFrom =", "line 2"},
        {"[datasource a]\nAllowFrom = 10.0.0.1/8", "no host bits"},
        {"[datasource a]\nAllowFrom = 10.0.0.0/33", "AllowFrom"},
        {"[datasource a]\nAllowFrom = 10.0.0.0/0x8", "AllowFrom"},
        {"[datasource a]\nAllowFrom = 10.0.0.0/", "AllowFrom"},
        {"[datasource a]\nAllowFrom = db.example.net", "AllowFrom"},
        {"[datasource a]\nAlowFrom = 10.0.0.0/8", "unknown key in [datasource a]"},
        // Keywords that name files, libraries, drivers or trace output are never forwarded.
        {"[datasource a]\nForwardKeywords = MaxVarcharSize, TraceFile", "'TraceFile'"},
        {"[datasource a]\nForwardKeywords = driver", "'driver'"},
        {"[datasource a]\nForwardKeywords = Database", "'Database'"},
        {"[datasource a]\nForwardKeywords = FileDSN", "'FileDSN'"},
        {"[datasource a]\nForwardKeywords = SaveFile", "'SaveFile'"},
        {"[datasource a]\nForwardKeywords = Trace", "'Trace'"},
        {"[datasource a]\nForwardKeywords = LoadExt", "'LoadExt'"},
        {"[datasource a]\nForwardKeywords = SSLRootCert", "'SSLRootCert'"},
        {"[datasource a]\nForwardKeywords = Logdir", "'Logdir'"},
    };
    // Each forbidden ForwardKeywords name must appear quoted as written. The lower-case 'driver'
    // shows that matching ignores case, and one bad name fails the whole list even after an
    // allowed one.
    for (const Case& c : cases) {
        ServerConfig config;
        std::string error;
        EXPECT_FALSE(loadConfigText(c.text, config, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
}

// Time-outs are written in seconds, fractions allowed, and stored in milliseconds: 0.25 gives 250
// and 3 gives 3000. IdleTimeout 0 is accepted, while HandshakeTimeout 0 is not.
TEST(ServerConfigTest, TimeOutsLimitsAndLogLevel) {
    const ServerConfig defaults;
    EXPECT_EQ(defaults.handshakeTimeoutMs, 10000u);
    EXPECT_EQ(defaults.idleTimeoutMs, 1800000u);
    EXPECT_EQ(defaults.gracePeriodMs, 10000u);
    EXPECT_EQ(defaults.maxPendingHandshakes, 32u);
    EXPECT_EQ(defaults.logLevel, LogLevel::Info);
    ServerConfig c;
    std::string error;
    ASSERT_TRUE(loadConfigText("HandshakeTimeout = 0.25\nIdleTimeout = 0\nGracePeriod = 3\n"
                               "MaxPendingHandshakes = 5\nLogLevel = Warning\n",
                               c, error))
        << error;
    EXPECT_EQ(c.handshakeTimeoutMs, 250u);
    EXPECT_EQ(c.idleTimeoutMs, 0u) << "0 = no idle time-out";
    EXPECT_EQ(c.gracePeriodMs, 3000u);
    EXPECT_EQ(c.maxPendingHandshakes, 5u);
    EXPECT_EQ(c.logLevel, LogLevel::Warning);
    // Each of these fails: a negative value, a second decimal point, exponent notation, a lone
    // '.', a grace period of 999999 seconds, zero pending handshakes and an unknown log level.
    for (const char* bad : {"HandshakeTimeout = 0", "IdleTimeout = -1", "GracePeriod = 1.2.3",
                            "IdleTimeout = 1e3", "GracePeriod = 999999", "MaxPendingHandshakes = 0",
                            "LogLevel = loud", "HandshakeTimeout = ."}) {
        ServerConfig other;
        EXPECT_FALSE(loadConfigText(bad, other, error)) << bad;
    }
}

TEST(ServerConfigTest, EncryptionNoneMeansPlainText) {
    ServerConfig c;
    std::string error;
    // The later line wins, and None clears the plug-in path to empty.
    ASSERT_TRUE(loadConfigText("Encryption = aes.qex\nEncryption = None\n", c, error));
    EXPECT_EQ(c.encryption, "");
}

TEST(ServerConfigTest, CommandLineWinsOverTheFileWhereverItStands) {
    const std::string path = ::testing::TempDir() + "/qn-config-test.conf";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("Port = 5000\nListen = 0.0.0.0\nMaxStatements = 4\n", f);
        std::fclose(f);
    }
    ServerConfig c;
    std::string error;
    // help starts true so the test can see parseCommandLine reset it.
    bool help = true;
    // --port 0 comes before --config yet keeps its value. Listen and MaxStatements come from the
    // file, whose Port line is overridden.
    ASSERT_TRUE(parseCommandLine({"--port", "0", "--config", path, "--port-file", "/tmp/p"}, c,
                                 error, help))
        << error;
    EXPECT_FALSE(help);
    EXPECT_EQ(c.port, 0);
    EXPECT_EQ(c.listenAddress, "0.0.0.0");
    EXPECT_EQ(c.maxStatements, 4u);
    EXPECT_EQ(c.portFile, "/tmp/p");
    std::remove(path.c_str());
}

TEST(ServerConfigTest, CommandLineErrors) {
    // Each must fail with a message: a flag without its value, an unknown flag, a non-numeric
    // port, a missing config file and a stray positional argument.
    const std::vector<std::vector<std::string>> cases = {
        {"--port"},
        {"--bogus", "1"},
        {"--port", "abc"},
        {"--config", "/nonexistent/qn.conf"},
        {"extra"},
    };
    for (const auto& args : cases) {
        ServerConfig c;
        std::string error;
        bool help = false;
        EXPECT_FALSE(parseCommandLine(args, c, error, help)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
    ServerConfig c;
    std::string error;
    bool help = false;
    // --help succeeds and only sets the flag.
    EXPECT_TRUE(parseCommandLine({"--help"}, c, error, help));
    EXPECT_TRUE(help);
}

}  // namespace
}  // namespace qn::server
