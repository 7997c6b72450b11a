// Archive and restore on real files: every step's file, message and setting, the live
// database kept whole when a copy fails or the process dies in the middle of one, and the
// refusal of files that are no item database.

#include "ArchiveDatabase.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "RecordSet.h"
#include "SafeFile.h"
#include "ScriptedPrompt.h"

#include "core/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace gw;

namespace {

// Creates an item database at `path` with `n` items whose descriptions fill several blocks.
void makeItems(const QString& path, int n, const QString& prefix)
{
    // The database is made with createItemsTable(*db, true) and filled through one record set
    // inside a single transaction, so all n rows are committed together by the commitTrans at the
    // end; an ASSERT failure here returns from this helper only, not from the calling test.
    DbError error;
    auto db = Database::create(path, &error);
    ASSERT_TRUE(db) << qPrintable(error.description);
    createItemsTable(*db, true);
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    db->beginTrans();
    for (int i = 1; i <= n; ++i) {
        rs->addNew();
        rs->setValue(QStringLiteral("ShortDescription"), QStringLiteral("%1 %2").arg(prefix).arg(i));
        // Each description is 2000 copies of one letter that cycles with i, e.g. item 1 gets 'b'
        // and item 26 gets 'a'; with 120 live items this is about 240,000 characters, which is
        // what lets the copy-fault tests fail part-way through a file.
        rs->setValue(QStringLiteral("Description"), QString(2000, QLatin1Char('a' + i % 26)));
        rs->update();
    }
    db->commitTrans();
}

// The short descriptions of a database file, in ID order; empty when it cannot be read.
QStringList titles(const QString& path)
{
    DbError error;
    // On failure this returns one entry naming the error, not an empty list, so an EXPECT_EQ
    // against the expected titles fails and prints why the file would not open.
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db)
        return {QStringLiteral("<cannot open: %1>").arg(error.description)};
    QStringList out;
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    for (; !rs->eof(); rs->moveNext())
        out << rs->value(QStringLiteral("ShortDescription")).toString();
    return out;
}

// The titles makeItems writes for a prefix, e.g. ("live", 3) gives "live 1", "live 2", "live 3".
QStringList expectedTitles(const QString& prefix, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return out;
}

// The program's side: its connection, closed and reopened as the run asks.
class TestHost : public ArchiveHost {
public:
    // The constructor goes through reopenDatabase, so every test starts with reopens at 1 and an
    // open connection; a later count of 2 means the run reopened once.
    explicit TestHost(QString path) : path_(std::move(path)) { reopenDatabase(); }
    void processingStarted() override { ++started; }
    void closeConnections() override
    {
        ++closes;
        // With keepRecordSet set, a statement is opened and read, and the early return leaves both
        // it and db open, which is what makes the run fail before any file changes.
        if (keepRecordSet) {
            // A window that forgot its record set: its statement outlives the connection.
            rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
            rs->value(QStringLiteral("ID"));
            return;
        }
        // The record set is dropped before the database it was opened on.
        rs.reset();
        db.reset();
    }
    void reopenDatabase() override
    {
        ++reopens;
        // Any record set kept by closeConnections is dropped before db is replaced; no error is
        // asked for, so a failed open just leaves db null.
        rs.reset();
        db = Database::open(path_, OpenMode::Shared, nullptr);
    }
    void clearStatus() override { ++cleared; }

    std::unique_ptr<Database> db;
    std::unique_ptr<RecordSet> rs;
    bool keepRecordSet = false;
    // Counters the tests read to see which host steps a run called and how often.
    int started = 0, closes = 0, reopens = 0, cleared = 0;

private:
    QString path_;
};

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Relative archive names are looked up in programDir: the first archive test passes "
        // backup.mdb " and expects the message to name dir/backup.mdb.
        paths.programDir = dir.path();
        paths.databasePath = file("gw2.mdb");
        // Every test starts from a live database of 120 items titled "live 1" to "live 120".
        makeItems(paths.databasePath, 120, QStringLiteral("live"));
        host = std::make_unique<TestHost>(paths.databasePath);
    }
    void TearDown() override
    {
        // Clearing the hook keeps a fault injected by one test out of the next; the host's
        // connection is closed here as well.
        setCopyFaultHook({});
        host.reset();
    }
    QString file(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    // Temporary files of the safe copies ("." + name + random tail, or ".new").
    QStringList leftovers() const
    {
        QStringList out;
        // QDir::Hidden is needed for the dot-prefixed temporaries to be listed at all; any name
        // starting with a dot or ending in ".new" counts.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(QLatin1Char('.')) || f.endsWith(QLatin1String(".new")))
                out << f;
        return out;
    }

    QTemporaryDir dir;
    ArchivePaths paths;
    std::unique_ptr<TestHost> host;
    gw::test::TempSettings settingsFile;
    // Tests queue on it, in order, the prompts a run must show and the answer each one gets.
    gw::test::ScriptedPrompt prompts;
};

// Caption of the message every successful archive shows.
const QString Info = QStringLiteral("Compact Database Complete.");

} // namespace

// Texts only, with no files touched, so a local ScriptedPrompt is used; answering Ok makes
// confirmClosingDatabase return true and Cancel makes it return false.
TEST(ArchiveTexts, WindowAndConfirmationTexts)
{
    EXPECT_EQ(archiveWindowCaption(ArchiveOperation::Archive), "Archive Database");
    EXPECT_EQ(archiveWindowCaption(ArchiveOperation::Restore), "Restore Database");
    EXPECT_TRUE(archiveExplanation(ArchiveOperation::Restore).startsWith("Your database will first be stored as GWPUnrestore.mdb"));
    gw::test::ScriptedPrompt prompts;
    // The text must match character for character, including the two newline-return pairs it uses
    // as line breaks.
    prompts.expectMessage("Making a backup will exit Gavelwise and require you to rerun the program.\n\r\n\r"
                          "Click OK to continue, or Cancel to abort.",
                          "Closing Database Windows", PromptIcon::Warning, PromptButtons::OkCancel,
                          PromptAnswer::Ok);
    EXPECT_TRUE(confirmClosingDatabase(ArchiveOperation::Archive));
    prompts.expectMessage("After restoring the program will exit and require you to rerun Gavelwise.\n\r\n\r"
                          "Click OK to continue, or Cancel to abort.",
                          "Closing Database Windows", PromptIcon::Warning, PromptButtons::OkCancel,
                          PromptAnswer::Cancel);
    EXPECT_FALSE(confirmClosingDatabase(ArchiveOperation::Restore));
}

TEST_F(ArchiveTest, ArchiveCompactsIntoTheFileAndTheLiveDatabaseAndStoresLastBackedUp)
{
    // A leftover scratch file of an earlier run and an existing archive are both replaced.
    QFile(file("GW2new.mdb")).open(QIODevice::WriteOnly);
    {
        QFile old(file("backup.mdb"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old archive");
    }
    // Deleting items 101 to 120 leaves free space that compaction reclaims, so the live file must
    // shrink and every copy must hold 100 titles.
    host->db->execute(QStringLiteral("DELETE FROM Items WHERE ID > 100"));
    const qint64 before = QFileInfo(paths.databasePath).size();
    // One second back, so that a stored time kept in whole seconds and written within the same
    // second still compares at or after start.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    prompts.expectMessage("Database " + paths.databasePath + " has been compacted. Backup database is "
                              + file("backup.mdb"),
                          Info, PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    // The name is trimmed and resolved before use: the message queued above names dir/backup.mdb.
    EXPECT_EQ(archiveDatabase(" backup.mdb ", *host, paths), ArchiveResult::Done);
    EXPECT_EQ(host->started, 1);
    EXPECT_EQ(host->closes, 1);
    EXPECT_EQ(host->cleared, 1);
    EXPECT_EQ(host->reopens, 1); // only the one at the start: the program ends instead
    EXPECT_EQ(titles(file("backup.mdb")), expectedTitles("live", 100));
    // The scratch file GW2new.mdb, created empty above, holds the compacted copy after the run.
    EXPECT_EQ(titles(file("GW2new.mdb")), expectedTitles("live", 100));
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 100));
    EXPECT_LT(QFileInfo(paths.databasePath).size(), before); // compacted too
    const auto last = readDate(keys::LastBackedUp, QDateTime());
    ASSERT_TRUE(last && last->isValid());
    EXPECT_GE(*last, start);
    // No temporary file of the safe copies may remain; on failure their names are printed.
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(' '));
}

TEST_F(ArchiveTest, ArchiveOntoTheLiveDatabaseItself)
{
    // Archiving onto the live file itself must still finish and keep all 120 items.
    prompts.expectMessage("Database " + paths.databasePath + " has been compacted. Backup database is "
                              + paths.databasePath,
                          Info, PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(archiveDatabase(paths.databasePath, *host, paths), ArchiveResult::Done);
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 120));
}

TEST_F(ArchiveTest, EmptyNameChangesNothing)
{
    // Only whitespace or nothing at all counts as a missing name: after both refusals no host step
    // has run and the connection is still open.
    prompts.expectMessage("Please provide a filename before archiving or restoring.", "Missing Filename",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runArchiveOk(ArchiveOperation::Archive, "   ", *host, paths), ArchiveResult::MissingName);
    prompts.expectMessage("Please provide a filename before archiving or restoring.", "Missing Filename",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    EXPECT_EQ(runArchiveOk(ArchiveOperation::Restore, "", *host, paths), ArchiveResult::MissingName);
    EXPECT_EQ(host->started, 0);
    EXPECT_EQ(host->closes, 0);
    EXPECT_TRUE(host->db->isOpen());
}

TEST_F(ArchiveTest, ARecordSetLeftOpenStopsTheRunBeforeAnyFileChanges)
{
    host->keepRecordSet = true;
    // The run reports a standard error with the queued code and source, then stops; neither the
    // archive nor the scratch file may exist afterwards.
    prompts.expectStandardError(3356, "DAO.Workspace");
    EXPECT_EQ(archiveDatabase("backup.mdb", *host, paths), ArchiveResult::Failed);
    EXPECT_FALSE(QFile::exists(file("backup.mdb")));
    EXPECT_FALSE(QFile::exists(file("GW2new.mdb")));
    EXPECT_EQ(host->reopens, 2); // the closing step ran
}

TEST_F(ArchiveTest, RestoreKeepsASafetyCopyAndBringsTheBackupIn)
{
    // A second database of 7 items titled "backup 1" to "backup 7" is the file to restore.
    makeItems(file("backup.mdb"), 7, QStringLiteral("backup"));
    prompts.expectMessage("Database " + paths.databasePath + " has been restored. Unrestore database is "
                              + file("GW2Unrestore.mdb"),
                          "Restore Database Complete.", PromptIcon::Information, PromptButtons::Ok,
                          PromptAnswer::Ok);
    // The raw setting is written by section and name and read back through keys::LastBackedUp, so
    // that key reads this same entry; a restore must leave it as written.
    settings().write("Gavelwise", "Maint", "LastBackedUp", "1/2/2000");
    EXPECT_EQ(restoreDatabase(file("backup.mdb"), *host, paths), ArchiveResult::Done);
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("backup", 7));
    EXPECT_EQ(titles(file("GW2Unrestore.mdb")), expectedTitles("live", 120));
    EXPECT_EQ(readSetting(keys::LastBackedUp), "1/2/2000"); // not changed by a restore

    // Restoring the safety copy itself brings the earlier database back, and the safety copy
    // then holds the one it replaced.
    TestHost again(paths.databasePath);
    prompts.expectMessage("Database " + paths.databasePath + " has been restored. Unrestore database is "
                              + file("GW2Unrestore.mdb"),
                          "Restore Database Complete.", PromptIcon::Information, PromptButtons::Ok,
                          PromptAnswer::Ok);
    // A bare name resolves in programDir, as archive names do.
    EXPECT_EQ(restoreDatabase("GW2Unrestore.mdb", again, paths), ArchiveResult::Done);
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 120));
    EXPECT_EQ(titles(file("GW2Unrestore.mdb")), expectedTitles("backup", 7));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(' '));
}

TEST_F(ArchiveTest, RestoreRefusesMissingFilesAndFilesThatAreNoItemDatabase)
{
    prompts.expectMessage("Restore database cannot be found.  Exiting", "Missing Database to Restore",
                          PromptIcon::Information, PromptButtons::Ok, PromptAnswer::Ok);
    // A missing file gives MissingBackup before any other check.
    EXPECT_EQ(restoreDatabase(file("nothing.mdb"), *host, paths), ArchiveResult::MissingBackup);

    {
        QFile text(file("notes.mdb"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("These are my notes, not a database.\n");
    }
    {
        DbError error;
        auto other = Database::create(file("other.mdb"), &error);
        ASSERT_TRUE(other);
        other->execute(QStringLiteral("CREATE TABLE Customers (ID INTEGER PRIMARY KEY, Name TEXT)"));
        auto thin = Database::create(file("thin.mdb"), &error);
        ASSERT_TRUE(thin);
        thin->execute(QStringLiteral("CREATE TABLE Items (ID INTEGER PRIMARY KEY, EbayID TEXT)"));
    }
    {
        // A database of ours with its pages damaged in the middle.
        makeItems(file("damaged.mdb"), 60, QStringLiteral("d"));
        QFile d(file("damaged.mdb"));
        ASSERT_TRUE(d.open(QIODevice::ReadWrite));
        d.seek(d.size() / 2);
        // 8192 bytes of one fixed value overwrite the middle of a 60-item file, while the start of
        // the file stays as written.
        d.write(QByteArray(8192, '\x5a'));
    }
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"notes.mdb", "it is not a Gavelwise item database"},
        {"other.mdb", "it has no table Items"},
        {"thin.mdb", "its table Items has no column Category"},
        {"damaged.mdb", "it is damaged"},
    };
    // Each case queues its own warning; the reason names the first check the file fails: not a
    // database at all, no Items table, no Category column, or damaged pages.
    for (const auto& c : cases) {
        prompts.expectMessage(file(c.name) + " cannot be restored: " + c.reason + ".  Your database was not changed.",
                              "Not a Gavelwise Database", PromptIcon::Warning, PromptButtons::Ok, PromptAnswer::Ok);
        EXPECT_EQ(restoreDatabase(c.name, *host, paths), ArchiveResult::NotOurDatabase) << c.name;
    }
    // No case reached closeConnections, so these checks run before the live database is touched,
    // and no safety copy was written.
    EXPECT_EQ(host->closes, 0);
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 120));
    EXPECT_FALSE(QFile::exists(file("GW2Unrestore.mdb")));
}

TEST_F(ArchiveTest, AFullDiskInTheMiddleOfACopyLeavesTheLiveDatabaseWhole)
{
    makeItems(file("backup.mdb"), 90, QStringLiteral("backup"));
    // Archive: the copy over the live database fails after its first block.
    int copies = 0;
    // The hook gets the bytes written so far, and a false return fails the copy. It counts copies
    // that reach exactly 64 KiB, so it relies on being called at that boundary: the first copy
    // passes it with copies at 1, the second makes copies 2 and fails there, and every call after
    // that also fails.
    setCopyFaultHook([&](std::int64_t written) {
        if (written == 64 * 1024)
            ++copies;
        return !(copies == 2); // the second copy of the run goes over the live database
    });
    // Both failures show the same standard error, queued before each run.
    prompts.expectStandardError(61, "Gavelwise");
    EXPECT_EQ(archiveDatabase("backup2.mdb", *host, paths), ArchiveResult::Failed);
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 120));
    // The archive copy finished before the failing one, so backup2.mdb holds all 120 live items
    // while the live file is unchanged.
    EXPECT_EQ(titles(file("backup2.mdb")), expectedTitles("live", 120));
    // The run reopened the database after the failure, so the program keeps a working connection.
    EXPECT_EQ(host->reopens, 2);
    ASSERT_TRUE(host->db && host->db->isOpen());

    // Restore: the copy of the backup over the live database fails half-way.
    setCopyFaultHook([](std::int64_t written) { return written < 128 * 1024; });
    prompts.expectStandardError(61, "Gavelwise");
    EXPECT_EQ(restoreDatabase("backup.mdb", *host, paths), ArchiveResult::Failed);
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 120));
    EXPECT_EQ(titles(file("GW2Unrestore.mdb")), expectedTitles("live", 120)); // kept from step 3 on
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(' '));
}

TEST_F(ArchiveTest, AProcessDyingInTheMiddleOfTheRestoreCopyLeavesTheOldDatabase)
{
    makeItems(file("backup.mdb"), 90, QStringLiteral("backup"));
    host->db.reset(); // the run below is another process: this one must not hold the file
    // EXPECT_EXIT runs the block in a child process that ends through _exit with no cleanup, and
    // the parent then checks the files; if the hook never reaches 128 KiB, the child exits with 0
    // and the exit-code check fails.
    EXPECT_EXIT(
        {
            setCopyFaultHook([](std::int64_t written) {
                if (written >= 128 * 1024)
                    ::_exit(7); // the power goes off with half the file written
                return true;
            });
            restoreDatabase("backup.mdb", *host, paths);
            ::_exit(0);
        },
        ::testing::ExitedWithCode(7), "");
    // Only the parent gets here: the live file still holds its 120 old items and the backup is
    // untouched, whatever the child had written.
    EXPECT_EQ(titles(paths.databasePath), expectedTitles("live", 120));
    EXPECT_EQ(titles(file("backup.mdb")), expectedTitles("backup", 90));
}
