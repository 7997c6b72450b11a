/*
 * Tests of SettingsStore, whose entries are addressed by application, section and key. They check
 * that lookups ignore case, that entries persist across fresh stores on the same file, and that
 * unusual names and values round-trip. They also cover surviving damaged files, failed writes that
 * leave the file byte-identical, batching that writes once, owner-only permissions, and merging
 * with writes made by another store. The TempSettings fixture and the default-path rules are
 * tested last.
 */
#include "ScriptedPrompt.h"
#include "core/SettingsFile.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using gw::SettingsStore;

namespace {

// A failed open returns a marker instead of an empty array, so a missing file cannot compare equal
// to an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Each test gets its own empty temporary directory, removed when the fixture ends.
struct StoreTest : ::testing::Test {
    QTemporaryDir dir;
    // The "sub" folder does not exist at first, so the first successful write shows that the store
    // creates missing parent folders.
    QString path() const { return dir.filePath(QStringLiteral("sub/settings.ini")); }
};

TEST_F(StoreTest, NamesMatchWithoutRegardToCase)
{
    SettingsStore s(path());
    ASSERT_TRUE(s.write("Gavelwise", "Options", "ToolBar", "False"));
    EXPECT_EQ(s.read("Gavelwise", "Options", "Toolbar", "True"), "False");
    EXPECT_EQ(s.read("gavelwise", "OPTIONS", "toolbar", "True"), "False");
    ASSERT_TRUE(s.write("Gavelwise", "options", "TOOLBAR", "True"));
    EXPECT_EQ(s.read("Gavelwise", "Options", "ToolBar", ""), "True");
    // One entry only, under the name first written.
    const QByteArray text = fileBytes(path());
    // Exactly one "ToolBar=" proves the first-written spelling is kept. The lowercase count of one
    // proves no second entry under another case was added.
    EXPECT_EQ(text.count("ToolBar="), 1) << text.constData();
    EXPECT_EQ(text.toLower().count("toolbar="), 1) << text.constData();
}

// An empty string written is a present value, unlike an absent key, and that difference survives a
// reload from disk.
TEST_F(StoreTest, AbsentKeyGivesDefaultButEmptyValueIsPresent)
{
    SettingsStore s(path());
    EXPECT_FALSE(s.contains("Gavelwise", "Options", "RecdMsg"));
    EXPECT_EQ(s.read("Gavelwise", "Options", "RecdMsg", "suggestion"), "suggestion");
    ASSERT_TRUE(s.write("Gavelwise", "Options", "RecdMsg", ""));
    EXPECT_TRUE(s.contains("Gavelwise", "Options", "RecdMsg"));
    EXPECT_EQ(s.read("Gavelwise", "Options", "RecdMsg", "suggestion"), "");
    // A fresh store on the same file sees the same.
    SettingsStore again(path());
    EXPECT_TRUE(again.contains("Gavelwise", "Options", "RecdMsg"));
    EXPECT_EQ(again.read("Gavelwise", "Options", "RecdMsg", "suggestion"), "");
}

// The three writes differ only in application or in section. Each must land in its own entry,
// while lookups still ignore case across all three parts.
TEST_F(StoreTest, ApplicationKeysAndSectionsAreSeparate)
{
    SettingsStore s(path());
    ASSERT_TRUE(s.write("Gavelwise", "SystemData", "AppPath", "/opt/gw"));
    ASSERT_TRUE(s.write("Lotwatch", "SystemData", "AppPath", "/opt/lw"));
    ASSERT_TRUE(s.write("Gavelwise", "System", "AppPath", "other"));
    SettingsStore again(path());
    EXPECT_EQ(again.read("Gavelwise", "SystemData", "AppPath", ""), "/opt/gw");
    EXPECT_EQ(again.read("lotwatch", "systemdata", "apppath", ""), "/opt/lw");
    EXPECT_EQ(again.read("Gavelwise", "System", "AppPath", ""), "other");
    EXPECT_FALSE(again.contains("Lotwatch", "System", "AppPath"));
}

TEST_F(StoreTest, AwkwardNamesAndValuesRoundTrip)
{
    // The names and values contain characters the file format itself uses: "=", brackets, "|",
    // ";", backslashes, line breaks, leading and trailing blanks, control characters and non-ASCII
    // text. Every one must come back unchanged.
    const std::vector<std::pair<QString, QString>> cases = {
        {"LinkName 10", "UPS Tracking"},
        {"Show Upgrade Note at Startup", "1"},
        {"Multi", "line one\r\nline two\nline three\r"},
        {"Equals", "a=b==c"},
        {"Brackets", "[Gavelwise|Options]\n[x]"},
        {"Semicolon", ";not a comment"},
        {"Backslash", "C:\\pics\\x.jpg\\"},
        {"Escapes", "\\n is not a line break, \\x41 is not A"},
        {"Blanks", "  leading and trailing  "},
        {"NonAscii", QString::fromUtf8("Grüße – 日本 €")},
        {"Control", QString::fromUtf8("tab\there\x01\x7f end")},
        {"Weird = [key] ;|\\ name", "v"},
        {QString::fromUtf8("Schlüssel"), "umlaut key"},
    };
    SettingsStore s(path());
    for (const auto& [k, v] : cases)
        ASSERT_TRUE(s.write("Gavelwise", "Odd|Section]", k, v));
    ASSERT_TRUE(s.write("Gavelwise", "Ends in \\", "k", "v"));
    SettingsStore again(path());
    EXPECT_EQ(again.read("Gavelwise", "Ends in \\", "k", "<absent>"), "v");
    for (const auto& [k, v] : cases) {
        // The section is looked up in a different case than it was written.
        EXPECT_TRUE(again.contains("Gavelwise", "odd|section]", k)) << k.toStdString();
        EXPECT_EQ(again.read("Gavelwise", "Odd|Section]", k, "<absent>"), v) << k.toStdString();
    }
}

// Each damaged text has one well-formed "Good=1" entry that must still be found. Writing over the
// file must keep it and must not crash.
TEST_F(StoreTest, DamagedFileNeverCrashesAndKeepsGoodLines)
{
    const std::vector<QByteArray> damaged = {
        QByteArray("garbage before any section\n[Gavelwise|Options]\nGood=1\n"),
        QByteArray("[Gavelwise|Options]\n=no name\nno equals sign\nGood=1\n[broken header\nStill=2\n"),
        QByteArray("[Gavelwise|Options]\r\nGood=1\r\n[|]\nLost=3\n[Gavelwise|Options\n"),
        QByteArray("[Gavelwise|Options]\nGood=1\ntrailing=\\"),
        []{ static const char raw[] = "[Gavelwise|Options]\nGood=1\nbad\xff\xfe=\xc3\x28\n\x00\x00\x00";
            return QByteArray(raw, sizeof raw - 1); }(),
    };
    for (const QByteArray& bytes : damaged) {
        QFile f(dir.filePath("damaged.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        SettingsStore s(f.fileName());
        EXPECT_EQ(s.read("Gavelwise", "Options", "Good", "absent"), "1") << bytes.constData();
        // "Lost" sits under a malformed header in one case and is absent from the others; it must
        // never be found.
        EXPECT_FALSE(s.contains("Gavelwise", "Options", "Lost"));
        // Writing over a damaged file keeps the good entries and adds the new one.
        ASSERT_TRUE(s.write("Gavelwise", "Options", "New", "x"));
        SettingsStore again(f.fileName());
        EXPECT_EQ(again.read("Gavelwise", "Options", "Good", "absent"), "1");
        EXPECT_EQ(again.read("Gavelwise", "Options", "New", "absent"), "x");
    }
    // A trailing lone backslash is kept as written, not dropped.
    EXPECT_EQ(gw::parseSettingsText("[A|B]\nk=x\\\n").find("a", "b", "K")->value, "x\\");
}

// The fault hook stands in for the final save step: when it returns false, write must fail, leave
// the file byte-identical and keep the old values in memory.
TEST_F(StoreTest, FailedWriteLeavesPreviousFileByteIdentical)
{
    SettingsStore s(path());
    ASSERT_TRUE(s.write("Gavelwise", "Maint", "BackupDays", "7"));
    ASSERT_TRUE(s.write("Gavelwise", "Options", "PayMsg", "Please send\r\ncheck"));
    const QByteArray before = fileBytes(path());
    int calls = 0;
    s.setWriteFaultHook([&] {
        ++calls;
        return false;
    });
    EXPECT_FALSE(s.write("Gavelwise", "Maint", "BackupDays", "0"));
    EXPECT_FALSE(s.write("Gavelwise", "Options", "NewKey", "x"));
    // One hook call per failed write shows that each write tries to save at once.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fileBytes(path()), before);
    // The store itself still answers with the old values, and no temp file is left behind.
    EXPECT_EQ(s.read("Gavelwise", "Maint", "BackupDays", ""), "7");
    EXPECT_FALSE(s.contains("Gavelwise", "Options", "NewKey"));
    // Files and hidden files are both counted, so a count of one means only settings.ini remains
    // and no temporary file was left.
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    s.setWriteFaultHook(nullptr);
    // With the hook cleared, the same write succeeds and a fresh store sees it.
    EXPECT_TRUE(s.write("Gavelwise", "Maint", "BackupDays", "0"));
    EXPECT_EQ(SettingsStore(path()).read("Gavelwise", "Maint", "BackupDays", ""), "0");
}

// Writes between beginBatch and endBatch are held in memory. Only the end of the outermost batch
// saves, here shown by a hook that counts saves and lets them succeed.
TEST_F(StoreTest, BatchWritesTheFileOnceAtItsEnd)
{
    SettingsStore s(path());
    ASSERT_TRUE(s.write("Gavelwise", "Options", "Keep", "old"));
    int saves = 0;
    s.setWriteFaultHook([&] {
        ++saves;
        return true;
    });
    {
        // SettingsBatch ends its batch when it goes out of scope; the save count is 1 only after
        // the closing brace.
        gw::SettingsBatch outer(s);
        s.beginBatch(); // nested: only the outermost end writes
        EXPECT_TRUE(s.write("Gavelwise", "Options", "A", "1"));
        EXPECT_TRUE(s.write("Gavelwise", "Options", "Keep", "new"));
        EXPECT_TRUE(s.endBatch());
        EXPECT_EQ(saves, 0);
        // Reads inside the batch see its writes; the file does not have them yet.
        EXPECT_EQ(s.read("Gavelwise", "Options", "a", ""), "1");
        // A separate store reads the file, which still has the value from before the batch.
        EXPECT_EQ(SettingsStore(path()).read("Gavelwise", "Options", "Keep", ""), "old");
    }
    EXPECT_EQ(saves, 1);
    SettingsStore other(path());
    EXPECT_EQ(other.read("Gavelwise", "Options", "A", ""), "1");
    EXPECT_EQ(other.read("Gavelwise", "Options", "Keep", ""), "new");

    // A failed end leaves the file as it was and the store reads it again.
    const QByteArray before = fileBytes(path());
    // With a failing hook, endBatch returns false, the file stays as it was, and the store drops
    // the batch's write, so "A" reads back as "1".
    s.setWriteFaultHook([] { return false; });
    s.beginBatch();
    s.write("Gavelwise", "Options", "A", "2");
    EXPECT_FALSE(s.endBatch());
    EXPECT_EQ(fileBytes(path()), before);
    EXPECT_EQ(s.read("Gavelwise", "Options", "A", ""), "1");
    // An empty batch writes nothing.
    s.beginBatch();
    // This end succeeds even with the failing hook still set, so an empty batch tries no save at
    // all.
    EXPECT_TRUE(s.endBatch());
}

// The mode is checked after the first write and again after an overwrite, so replacing the file
// must also give owner read and write only.
TEST_F(StoreTest, FileIsReadableByOwnerOnly)
{
    SettingsStore s(path());
    ASSERT_TRUE(s.write("Gavelwise", "Options", "FTPPassword", "secret"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(s.write("Gavelwise", "Options", "FTPPassword", "other"));
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StoreTest, SeesWritesOfAnotherStoreOnTheSameFile)
{
    SettingsStore a(path());
    SettingsStore b(path());
    EXPECT_EQ(a.read("Lotwatch", "SystemData", "AppPath", ""), "");
    ASSERT_TRUE(b.write("Lotwatch", "SystemData", "AppPath", "/opt/lw"));
    EXPECT_EQ(a.read("Lotwatch", "SystemData", "AppPath", ""), "/opt/lw");
    // a's write must merge the file as b left it rather than write a's older in-memory copy over
    // it.
    ASSERT_TRUE(a.write("Gavelwise", "Options", "X", "1"));
    // a's write must not drop b's entry.
    EXPECT_EQ(b.read("Lotwatch", "SystemData", "AppPath", ""), "/opt/lw");
    EXPECT_EQ(b.read("Gavelwise", "Options", "X", ""), "1");
}

// A plain file named like the parent folder makes both creating the folder and writing impossible.
TEST_F(StoreTest, WriteIntoUnusablePlaceFailsQuietly)
{
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore s(dir.filePath("notafolder/settings.ini"));
    EXPECT_FALSE(s.write("Gavelwise", "Options", "X", "1"));
    // The failed value is not kept in memory either; the default comes back.
    EXPECT_EQ(s.read("Gavelwise", "Options", "X", "default"), "default");
}

// Nested TempSettings switch gw::settings() to the innermost store and restore the outer one, with
// its path, when the inner one ends.
TEST(TempSettingsTest, NestedFixturesRestoreTheOuterStore)
{
    gw::test::TempSettings outer;
    {
        gw::test::TempSettings inner;
        EXPECT_EQ(&gw::settings(), &inner.store());
        gw::settings().write("Gavelwise", "Options", "X", "inner");
    }
    EXPECT_EQ(&gw::settings(), &outer.store());
    EXPECT_EQ(SettingsStore::defaultPath(), outer.path());
    // The inner store's write went to its own file and never reached the outer one.
    EXPECT_FALSE(outer.store().contains("Gavelwise", "Options", "X"));
}

// GW_SETTINGS_FILE wins when set. Otherwise an absolute XDG_CONFIG_HOME is used, and a relative
// one is ignored in favour of ~/.config.
TEST(DefaultPath, EnvironmentOverridesAndXdgFallback)
{
    gw::test::TempSettings temp; // sets GW_SETTINGS_FILE
    EXPECT_EQ(SettingsStore::defaultPath(), temp.path());
    EXPECT_EQ(&gw::settings(), &temp.store());
    const QByteArray saved = qgetenv("GW_SETTINGS_FILE");
    qunsetenv("GW_SETTINGS_FILE");
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(SettingsStore::defaultPath(), "/tmp/cfg/gavelwise/settings.ini");
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(SettingsStore::defaultPath(), QDir::homePath() + "/.config/gavelwise/settings.ini");
    // isNull tells an unset variable from one set to an empty string, so the environment is
    // restored exactly.
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
    qputenv("GW_SETTINGS_FILE", saved);
}

} // namespace
