// ConfigDSN and InstallDriver without a window, against a private unixODBC folder.
#include "driver/setup/core/Attributes.h"
#include "driver/setup/core/DataSource.h"
#include "driver/setup/core/ServerCheck.h"

#include "PrivateOdbc.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <odbcinst.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qn::setup;
using qn::test::privateOdbcDir;
using qn::test::readFile;

// The tests read data source sections back from user.ini in the private folder.
std::string userIni() { return privateOdbcDir() + "/user.ini"; }

std::string trimmed(const std::string &s) {
    const std::size_t first = s.find_first_not_of(" \t");
    // Leading blanks and tabs are dropped, and trailing blanks, tabs and carriage returns, so
    // lines ending in CRLF still compare.
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The keys of one section of an ini file, in file order.
std::vector<std::pair<std::string, std::string>> section(const std::string &file, const std::string &name) {
    std::vector<std::pair<std::string, std::string>> keys;
    bool inside = false;
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            // A header switches `inside` on only for a section of exactly this name; the
            // comparison keeps case.
            inside = line.substr(1, line.size() - 2) == name;
        } else if (inside && line.find('=') != std::string::npos) {
            const std::size_t eq = line.find('=');
            // Keys keep file order and any duplicates, which lets the add test compare the whole
            // sequence.
            keys.emplace_back(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)));
        }
    }
    return keys;
}

class SetupCore : public ::testing::Test {
protected:
    // Each SetupCore test starts from an empty private folder; the Attributes tests use TEST and
    // touch no file.
    void SetUp() override { qn::test::clearPrivateOdbc(); }
};

// A keyword outside the table, such as Unknown, is skipped while the entry after it is still read.
TEST(Attributes, KeywordsFillTheirSlots) {
    struct Case {
        std::string list; // '|' stands for the terminating zero bytes
        Slot slot;
        std::string value;
        bool given;
    } cases[] = {
        {"DSN=sales|", kDsn, "sales", true},
        {"desc=one|", kDescription, "one", true},
        {"DESCRIPTION=two|", kDescription, "two", true},
        {"serverport=4545|", kPort, "4545", true},
        {"AllowDataDict=0|", kAllowDataDict, "0", true},
        {"Unknown=1|UID=me|", kUid, "me", true},
        {"ServerDSNXXXXXXXX=x|", kServerDsn, "", false}, // keywords of 16 characters or more
        {"PWD=" + std::string(300, 'p') + "|", kPwd, std::string(255, 'p'), true},
        {"Timeout|", kTimeout, "", false},
    };
    // `c` is a copy, so replacing the markers leaves the table as it is.
    for (Case c : cases) {
        for (char &ch : c.list)
            if (ch == '|')
                ch = '\0';
        // "DSN=sales|" becomes "DSN=sales\0\0", whose empty second entry ends the loop in
        // parseAttributes.
        c.list.push_back('\0');
        // The value-initialised record starts with every slot empty and not given, so a skipped
        // keyword reads as "" and false.
        SetupRecord record{};
        parseAttributes(c.list.data(), record);
        EXPECT_EQ(record.get(c.slot), c.value) << c.list;
        EXPECT_EQ(record.isGiven(c.slot), c.given) << c.list;
    }
}

TEST(Attributes, TimeoutField) {
    // 20 characters is the limit: the 20-character string passes, while the 21-character one below
    // fails.
    for (const char *good : {"0", " 30 ", "00000000000000000001"})
        EXPECT_TRUE(validTimeout(good)) << good;
    // "" and "  " fail for lack of a digit; "-1", "1.5" and "10s" for a character that is neither
    // digit nor blank.
    for (const char *bad : {"", "  ", "-1", "1.5", "10s", "000000000000000000001"})
        EXPECT_FALSE(validTimeout(bad)) << bad;
}

TEST_F(SetupCore, AddWithoutAWindowWritesAllThirteenKeysInOrder) {
    SetupRecord record;
    // The literal's embedded zeros plus its own terminator give the double-zero list
    // parseAttributes needs.
    prepareRecord(record, nullptr, kAddDsn, "Quill Net Internet Driver", "DSN=x\0ServerPort=4545\0");
    ASSERT_TRUE(configureWithoutWindow(record, kAddDsn));
    const auto keys = section(userIni(), "x");
    // Driver comes first from SQLWriteDSNToIni, then the thirteen kWriteOrder keys; BulkRowset is
    // absent because it is empty and the section had none.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Driver", "Quill Net Internet Driver"},
        {"Description", ""}, {"ServerDSN", ""}, {"ServerPort", "4545"}, {"ServerName", ""}, {"NetworkAddr", ""},
        {"StoredIP", ""},    {"Timeout", ""},   {"UID", ""},            {"PWD", ""},        {"TryIP", ""},
        {"Encryption", ""},  {"AllowGetData", ""}, {"AllowDataDict", ""}};
    EXPECT_EQ(keys, expected);
}

TEST_F(SetupCore, AddNeedsANameAndRemoveNeedsOne) {
    SetupRecord record;
    prepareRecord(record, nullptr, kAddDsn, "Quill Net Internet Driver", "ServerPort=1\0");
    // Without a DSN attribute configureWithoutWindow stops before writing anything.
    EXPECT_FALSE(configureWithoutWindow(record, kAddDsn));
    prepareRecord(record, nullptr, kRemoveDsn, "Quill Net Internet Driver", "Description=x\0");
    // Remove needs the DSN attribute too; a Description alone fails.
    EXPECT_FALSE(configureWithoutWindow(record, kRemoveDsn));
    // A name the installer refuses is not written.
    prepareRecord(record, nullptr, kAddDsn, "Quill Net Internet Driver", "DSN=bad[name\0ServerDSN=s\0");
    // SQLWriteDSNToIni refuses the name, so writeDataSource returns RegisterFailed before writing
    // any key.
    EXPECT_FALSE(configureWithoutWindow(record, kAddDsn));
    EXPECT_TRUE(section(userIni(), "bad[name").empty());
}

TEST_F(SetupCore, ConfiguringKeepsWhatTheAttributesLeaveOutAndRemoveDeletes) {
    SetupRecord record;
    prepareRecord(record, nullptr, kAddDsn, "Quill Net Internet Driver",
                  "DSN=keep\0ServerDSN=sales\0NetworkAddr=db.example\0ServerPort=4545\0UID=u\0");
    ASSERT_TRUE(configureWithoutWindow(record, kAddDsn));
    // The configure request loads the slots not given from section keep before writing, so only
    // Description changes.
    prepareRecord(record, nullptr, kConfigDsn, "Quill Net Internet Driver", "DSN=keep\0Description=new\0");
    ASSERT_TRUE(configureWithoutWindow(record, kConfigDsn));
    EXPECT_EQ(dataSourceKey("keep", "Description"), "new");
    EXPECT_EQ(dataSourceKey("keep", "ServerDSN"), "sales");
    EXPECT_EQ(dataSourceKey("keep", "NetworkAddr"), "db.example");
    EXPECT_EQ(dataSourceKey("keep", "UID"), "u");

    prepareRecord(record, nullptr, kRemoveDsn, "Quill Net Internet Driver", "DSN=keep\0");
    ASSERT_TRUE(configureWithoutWindow(record, kRemoveDsn));
    EXPECT_TRUE(section(userIni(), "keep").empty());
}

TEST_F(SetupCore, RenamingRemovesTheOldSection) {
    SetupRecord record;
    prepareRecord(record, nullptr, kAddDsn, "Quill Net Internet Driver", "DSN=old\0ServerDSN=s\0");
    ASSERT_TRUE(configureWithoutWindow(record, kAddDsn));
    prepareRecord(record, nullptr, kConfigDsn, "Quill Net Internet Driver", "DSN=old\0");
    // Setting kDsn after prepareRecord leaves openingName as old, which is what makes
    // writeDataSource remove that section.
    record.set(kDsn, "new", true);
    ASSERT_EQ(writeDataSource(record), WriteResult::Written);
    EXPECT_TRUE(section(userIni(), "old").empty());
    EXPECT_FALSE(section(userIni(), "new").empty());
    // The same name in another case is not a rename.
    prepareRecord(record, nullptr, kConfigDsn, "Quill Net Internet Driver", "DSN=new\0");
    // Opening name new and name NEW compare equal under strcasecmp, so SQLRemoveDSNFromIni is not
    // called.
    record.set(kDsn, "NEW", true);
    ASSERT_EQ(writeDataSource(record), WriteResult::Written);
    EXPECT_FALSE(section(userIni(), "NEW").empty());
}

TEST_F(SetupCore, DefaultIsFlaggedWithoutRegardToCase) {
    SetupRecord record;
    // openingName keeps the name as typed; only the flag ignores case.
    prepareRecord(record, nullptr, kConfigDsn, "d", "DSN=default\0");
    EXPECT_EQ(record.defaultFlag, 1u);
    EXPECT_EQ(std::string(record.openingName), "default");
    // defaults is not Default, and an add request sets addFlag.
    prepareRecord(record, nullptr, kAddDsn, "d", "DSN=defaults\0");
    EXPECT_EQ(record.defaultFlag, 0u);
    EXPECT_EQ(record.addFlag, 1u);
}

TEST_F(SetupCore, NewServerNamesTakeTheFirstNumberWithoutAPort) {
    qn::session::ServerList list;
    ASSERT_NE(list.add("Office"), 0);
    list.writeDefinition("Office", {"10.0.0.1", "4545", "Yes", ""});
    // No Office_1 section has a Port yet, so n = 1 is free.
    EXPECT_EQ(newServerName(list, "Office"), "Office_1");
    list.writeKey("Office_1", "Port", "4546");
    // With Office_1 taken, n = 2 wins because readKey finds no Port in Office_2.
    list.writeKey("Office_2", "IP", "10.0.0.9"); // a section without Port is free
    EXPECT_EQ(newServerName(list, "Office"), "Office_2");

    SetupRecord record{};
    record.set(kNetworkAddr, "10.0.0.1", false);
    record.set(kPort, "4545", false);
    record.set(kTryIp, "Y", false);
    // Y and Yes share their first character, so TryIP matches; address and port equal the
    // definition.
    EXPECT_TRUE(serverUnchanged(list, "Office", record));
    record.set(kTryIp, "No", false);
    EXPECT_FALSE(serverUnchanged(list, "Office", record));
    record.set(kTryIp, "Yes", false);
    record.set(kPort, "4546", false);
    EXPECT_FALSE(serverUnchanged(list, "Office", record));
    // The new entry takes the record's definition, including its port 4546.
    ASSERT_TRUE(addServerFromRecord(list, "Office_2", record));
    // Office is the first entry; Office_2 is appended after it.
    EXPECT_EQ(list.positionOf("Office_2"), 2);
    EXPECT_EQ(list.definition("Office_2").port, "4546");
}

TEST_F(SetupCore, InstallDriverAndSQLConfigDataSourceReachTheSetupLibrary) {
    void *lib = dlopen(QN_SETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto install = reinterpret_cast<int (*)()>(dlsym(lib, "InstallDriver"));
    ASSERT_NE(install, nullptr);
    // InstallDriver returns 1 on success and registers under the driver description in the private
    // odbcinst.ini.
    ASSERT_EQ(install(), 1);
    const auto driver = section(privateOdbcDir() + "/odbcinst.ini", "Quill Net Internet Driver");
    auto value = [&](const std::string &key) {
        for (const auto &[k, v] : driver)
            if (k == key)
                return v;
        // A missing key reads as "(missing)", which no expected value equals, so the check fails
        // visibly.
        return std::string("(missing)");
    };
    EXPECT_EQ(value("Driver"), QN_DRIVER_LIBRARY);
    EXPECT_EQ(value("Setup"), QN_SETUP_LIBRARY);
    EXPECT_EQ(value("ExFetchMapping"), "0");

    // The installer loads the library named by Setup= and calls its ConfigDSN.
    ASSERT_TRUE(SQLConfigDataSource(nullptr, ODBC_ADD_DSN, "Quill Net Internet Driver",
                                    "DSN=viaInstaller\0ServerDSN=sales\0ServerPort=4545\0"));
    EXPECT_EQ(dataSourceKey("viaInstaller", "ServerDSN"), "sales");
    // The data source's Driver key holds the driver description passed to SQLConfigDataSource.
    EXPECT_EQ(dataSourceKey("viaInstaller", "Driver"), "Quill Net Internet Driver");
    ASSERT_TRUE(SQLConfigDataSource(nullptr, ODBC_REMOVE_DSN, "Quill Net Internet Driver", "DSN=viaInstaller\0"));
    EXPECT_TRUE(section(userIni(), "viaInstaller").empty());
    // Without a DSN attribute ConfigDSN fails, and SQLConfigDataSource reports false.
    EXPECT_FALSE(SQLConfigDataSource(nullptr, ODBC_ADD_DSN, "Quill Net Internet Driver", "ServerDSN=x\0"));
}

} // namespace
