// `gavwis2 spell` as a real process in a program folder of its own.

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ProgramFolder.h"

#include "CommandProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Result = gw::test::CommandResult;

// Each test gets its own program folder holding three items, so runs cannot see each other's user
// dictionary or settings.
class SpellCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto db = gw::test::makeProgramFolder(GW_PROGRAM_FOLDER, dir.path());
        ASSERT_TRUE(db);
        add(*db, "Brass lamp", "A fine old lamp.");                                        // ID 1
        add(*db, "Brass lampp", "<font face=\"Arial Blak\">Antiqe</font> &amp; verry old"); // ID 2
        // Item 3 has empty texts and must still pass cleanly.
        add(*db, "", "");                                                                   // ID 3
        db->close();
    }
    static void add(gw::Database& db, const char* shortDescription, const char* description)
    {
        db.execute("INSERT INTO Items (ShortDescription, Description) VALUES (?, ?)",
                   {QString::fromUtf8(shortDescription), QString::fromUtf8(description)});
    }
    Result run(const QStringList& args)
    {
        // Every run passes "spell" as the first argument and uses the settings.ini inside the
        // test's folder.
        return gw::test::runWithoutDisplay(dir.filePath("gavwis2"), QStringList{"spell"} + args,
                                           dir.filePath("settings.ini"), dir.path());
    }
    QTemporaryDir dir;
};

TEST_F(SpellCommand, CleanItemsExitZeroAndPrintNothing)
{
    for (const char* id : {"1", "3"}) {
        const Result r = run({"--item", id});
        EXPECT_EQ(r.exitCode, 0) << id << r.err.toStdString();
        EXPECT_EQ(r.out, "") << id;
    }
}

TEST_F(SpellCommand, UnknownWordsWithPositionsAndSuggestions)
{
    // Any unknown word gives exit code 1 and one output line per word, in the form "Field offset
    // word: suggestions".
    const Result r = run({"--item", "2"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    // "Brass " is 6 characters long, so "lampp" is at 6.
    EXPECT_TRUE(lines[0].startsWith("ShortDescription 6 lampp: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("lamp")) << lines[0].toStdString();
    // Offsets index the raw markup. `<font face="Arial Blak">` is 24 characters, so "Antiqe" is at
    // 24, and "Blak" inside the attribute is not reported.
    EXPECT_TRUE(lines[1].startsWith("Description 24 Antiqe: ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("Antique")) << lines[1].toStdString();
    // "Antiqe" (24 to 29), "</font>" (30 to 36), a space, "&amp;" (38 to 42) and another space put
    // "verry" at 44.
    EXPECT_TRUE(lines[2].startsWith("Description 44 verry: ")) << lines[2].toStdString();
    // At most two commas means at most three suggestions.
    EXPECT_LE(lines[2].count(u','), 2); // the first three suggestions at most
}

TEST_F(SpellCommand, WordsOfTheUserDictionaryAreKnown)
{
    // The user dictionary file is read from the program folder, so these three words make item 2
    // pass with exit code 0.
    QFile dict(dir.filePath("GW2CDict.vtc"));
    ASSERT_TRUE(dict.open(QIODevice::WriteOnly));
    dict.write("lampp\r\nAntiqe\r\nverry\r\n");
    dict.close();
    const Result r = run({"--item", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
}

TEST_F(SpellCommand, StopsWithTheirMessages)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char* err;
    } cases[] = {
        {{}, 2, "gavwis2 spell: --item ID is required"},
        {{"--item"}, 2, "gavwis2 spell: --item needs a value"},
        {{"--item", "x"}, 2, "gavwis2 spell: --item takes an item ID, not \"x\""},
        {{"--item", "1", "--what"}, 2, "gavwis2 spell: unexpected --what"},
        {{"--item", "99"}, 1, "gavwis2 spell: no item with ID 99"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.err;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        EXPECT_EQ(r.out, "") << c.err;
    }
}

} // namespace
