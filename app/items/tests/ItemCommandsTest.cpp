// export-items and import-items as real processes with no display.

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "RecordSet.h"

#include "CommandProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Result = gw::test::CommandResult;

// Each test gets a new database in a temporary folder with three items. Item 2 is inactive. Every
// description holds a comma and double quotes so that CSV quoting gets tested.
class ItemCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("gw2.mdb");
        gw::DbError error;
        auto created = gw::Database::create(db, &error);
        // If the database cannot be created, the ASSERT ends SetUp before the table is built.
        ASSERT_TRUE(created);
        gw::createItemsTable(*created, true);
        for (int i = 1; i <= 3; ++i)
            created->execute(QStringLiteral("INSERT INTO Items (ShortDescription, Active, ImageLocation) "
                                            "VALUES (?, ?, 'Left')"),
                             {QStringLiteral("item %1, \"boxed\"").arg(i), i != 2});
    }
    // Launches the built program with no display and a settings file inside the temporary folder,
    // and returns its exit code together with its output and error text.
    Result run(const QStringList& args)
    {
        return gw::test::runWithoutDisplay(QDir(GW_PROGRAM_FOLDER).filePath("gavwis2"), args,
                                           dir.filePath("settings.ini"));
    }
    // Opens the database again on its own connection to count the rows. It returns -1 when the
    // open fails, so a failure is not mistaken for an empty table.
    int count()
    {
        auto d = gw::Database::open(db, gw::OpenMode::Shared, nullptr);
        return d ? d->openRecordSet(QStringLiteral("Select * from Items Order by ID"))->recordCount() : -1;
    }
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString db;
};

// Returns an empty array when the file cannot be opened.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Only items 1 and 3 are active, so 2 are exported. The field item 1, "boxed" is written wrapped
// in quotes with its inner quotes doubled. Importing appends the rows: 3 + 2 = 5.
TEST_F(ItemCommands, ExportAViewThenImportItBack)
{
    Result r = run({"export-items", file("active.csv"), "--view", "active", "--database", db});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("2 items exported")) << r.out.toStdString();
    const QByteArray active = contents(file("active.csv"));
    EXPECT_TRUE(active.contains("\"item 1, \"\"boxed\"\"\"")) << active.data();
    EXPECT_FALSE(active.contains("item 2"));

    r = run({"import-items", file("active.csv"), "--database", db});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("2 items imported")) << r.out.toStdString();
    EXPECT_EQ(count(), 5);
}

// Exit code 1 means a failed run, with the reason (line, file or database) on stderr. Exit code 2
// means bad arguments: an unknown view name, or no output file given.
TEST_F(ItemCommands, FailuresExitNonZeroWithTheMessage)
{
    QFile bad(file("bad.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("ShortDescription,Reserve\r\nfine,1\r\nbroken,abc\r\n");
    bad.close();
    Result r = run({"import-items", file("bad.csv"), "--database", db});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Line 3: Reserve:")) << r.err.toStdString();
    EXPECT_EQ(count(), 3);

    r = run({"import-items", file("missing.csv"), "--database", db});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("missing.csv")) << r.err.toStdString();

    r = run({"export-items", file("x.csv"), "--database", file("nodb.mdb")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nodb.mdb")) << r.err.toStdString();

    r = run({"export-items", file("x.csv"), "--view", "open", "--database", db});
    EXPECT_EQ(r.exitCode, 2);
    r = run({"export-items", "--database", db});
    EXPECT_EQ(r.exitCode, 2);
    // None of the failed exports leaves an x.csv behind.
    EXPECT_FALSE(QFile::exists(file("x.csv")));
}
