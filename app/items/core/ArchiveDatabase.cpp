/*
 * Archives and restores the item database file. Archiving compacts the live database into a
 * scratch file, then copies that over both the chosen archive name and the live file. Restoring
 * first checks that the backup is a readable SQLite file with a sound Items table, keeps a
 * compacted copy of the live database under the unrestore name, then replaces the live file with
 * the backup. Both operations take the file by closing the host's connections, refusing while this
 * process still has it open, and holding an exclusive lock. A failure after processing starts is
 * reported, releases the lock and asks the host to reopen the database.
 */
#include "ArchiveDatabase.h"

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "SafeFile.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace gw {

namespace {

// Separates the two paragraphs of the confirmation message.
const QString LineBreaks = QStringLiteral("\n\r\n\r");

QString programFile(const ArchivePaths& paths, const char* name)
{
    return QDir(paths.programDir).filePath(QString::fromLatin1(name));
}

// A name the user typed without a folder is a file of the program folder.
QString resolved(const ArchivePaths& paths, const QString& name)
{
    // absoluteFilePath keeps an absolute name unchanged and joins a relative one onto the program
    // folder, so 'old.mdb' becomes a file inside programDir.
    return QDir(paths.programDir).absoluteFilePath(name);
}

bool sameFile(const QString& a, const QString& b)
{
    // When both files exist, they are compared after resolving links and '..', so two names for
    // one file match. Otherwise the plain absolute paths are compared.
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

void reportFailure(const FileError& e) { showStandardError(e.number, e.source, e.description); }

// Writes a compacted copy of `source` into the new file `target` and flushes it.
bool compactInto(const QString& source, const QString& target, FileError* error)
{
    sqlite3* db = nullptr;
    // The file is opened through a connection of its own, separate from the program's Database
    // objects.
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray t = QFile::encodeName(target);
        // VACUUM INTO writes a compacted copy to a file that must not exist yet. Both callers
        // remove that name beforehand.
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        // The error number is 3000 plus SQLite's primary result code, so SQLITE_BUSY (5) gives
        // 3005. The text comes from the connection when it opened, otherwise from the code.
        error->number = 3000 + (rc & 0xff);
        error->source = QStringLiteral("DAO.DBEngine");
        error->description = QStringLiteral("Couldn't compact '%1' into '%2': %3")
                                 .arg(source, target, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
    // These run on both the success and the failure path. Finalizing a null statement does
    // nothing.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        // A failed compaction leaves no partial target behind.
        QFile::remove(target);
        return false;
    }
    // On success, the copy is flushed to disk before anything is replaced with it.
    return syncFile(target, error);
}

// Steps 4.2 / 5.2: every connection of the program closed, checked, and other processes
// kept out by the lock.
bool takeFile(const ArchivePaths& paths, ArchiveHost& host, ExclusiveFileLock& lock, FileError* error)
{
    // The order matters: every connection is closed first, then the open descriptors are checked,
    // and the lock is taken last, when this process holds nothing.
    host.closeConnections();
    Database::closeAll(); // whatever the host missed
    // A record set that still holds a statement keeps its connection's file open after the
    // close: the descriptors tell whether anything of this process still reads the file.
    if (heldByThisProcess(paths.databasePath)) {
        // Refuses with 3356 and a file-in-use message while any descriptor of this process still
        // points at the database.
        error->number = 3356;
        error->source = QStringLiteral("DAO.Workspace");
        error->description =
            QStringLiteral("Couldn't use '%1'; file already in use.").arg(paths.databasePath);
        return false;
    }
    return lock.acquire(paths.databasePath, error);
}

// The closing step of every run that does not end the program.
ArchiveResult closingStep(ArchiveResult result, ArchiveHost& host, ExclusiveFileLock& lock)
{
    // The lock goes before the reopen, so the host reopens a file that is no longer held
    // exclusively.
    lock.release();
    host.reopenDatabase();
    return result;
}

ArchiveResult failed(const FileError& e, ArchiveHost& host, ExclusiveFileLock& lock)
{
    reportFailure(e);
    return closingStep(ArchiveResult::Failed, host, lock);
}

} // namespace

QString operationWord(ArchiveOperation op)
{
    return op == ArchiveOperation::Archive ? QStringLiteral("Archive") : QStringLiteral("Restore");
}

QString archiveWindowCaption(ArchiveOperation op) { return operationWord(op) + QStringLiteral(" Database"); }

QString archiveExplanation(ArchiveOperation op)
{
    return op == ArchiveOperation::Archive
               ? QStringLiteral("Your database will first be compacted to remove deleted information, then "
                                "it will be copied into the filename specified below.")
               : QStringLiteral("Your database will first be stored as GWPUnrestore.mdb in case you want to "
                                "get it back, then the new database specified in the filename specified "
                                "below will be retrieved.");
}

bool confirmClosingDatabase(ArchiveOperation op)
{
    const QString first = op == ArchiveOperation::Archive
                              ? QStringLiteral("Making a backup will exit Gavelwise and require you to rerun the program.")
                              : QStringLiteral("After restoring the program will exit and require you to rerun Gavelwise.");
    // Returns true only for OK; any other answer returns false.
    return prompt().message(first + LineBreaks + QStringLiteral("Click OK to continue, or Cancel to abort."),
                            QStringLiteral("Closing Database Windows"), PromptIcon::Warning,
                            PromptButtons::OkCancel)
           == PromptAnswer::Ok;
}

ArchivePaths currentArchivePaths() { return {values().ProgramDir, values().DatabasePath}; }

ArchiveResult runArchiveOk(ArchiveOperation op, const QString& fileName, ArchiveHost& host,
                           const ArchivePaths& paths)
{
    return op == ArchiveOperation::Archive ? archiveDatabase(fileName, host, paths)
                                           : restoreDatabase(fileName, host, paths);
}

namespace {

bool nameMissing(const QString& fileName)
{
    // A name of only whitespace counts as missing. The user is told and nothing is taken or
    // changed.
    if (!fileName.trimmed().isEmpty())
        return false;
    prompt().message(QStringLiteral("Please provide a filename before archiving or restoring."),
                     QStringLiteral("Missing Filename"), PromptIcon::Information);
    return true;
}

} // namespace

ArchiveResult archiveDatabase(const QString& archiveFile, ArchiveHost& host, const ArchivePaths& paths)
{
    if (nameMissing(archiveFile))
        return ArchiveResult::MissingName;
    host.processingStarted();
    const QString target = resolved(paths, archiveFile.trimmed());
    const QString scratch = programFile(paths, ScratchFileName);
    ExclusiveFileLock lock;
    FileError error;
    // The scratch name is cleared before the database is taken, so the compaction writes a new
    // file.
    if (!removeIfExists(scratch, &error))
        return failed(error, host, lock);
    if (!takeFile(paths, host, lock, &error))
        return failed(error, host, lock);
    if (!compactInto(paths.databasePath, scratch, &error))
        return failed(error, host, lock);
    // Each copy replaces its target whole, so choosing the live database itself as the
    // archive never leaves it missing.
    if (!replaceFileSafely(scratch, target, &error) || !replaceFileSafely(scratch, paths.databasePath, &error))
        return failed(error, host, lock);
    prompt().message(QStringLiteral("Database ") + paths.databasePath
                         + QStringLiteral(" has been compacted. Backup database is ") + target,
                     QStringLiteral("Compact Database Complete."), PromptIcon::Information);
    host.clearStatus();
    // Only a completed archive records the backup time; restore does not.
    writeDate(keys::LastBackedUp, QDateTime::currentDateTime());
    return ArchiveResult::Done;
}

ArchiveResult restoreDatabase(const QString& backupFile, ArchiveHost& host, const ArchivePaths& paths)
{
    if (nameMissing(backupFile))
        return ArchiveResult::MissingName;
    host.processingStarted();
    const QString backup = resolved(paths, backupFile.trimmed());
    ExclusiveFileLock lock;
    // When the backup is missing or is not a regular file, nothing is taken or changed.
    if (!QFileInfo(backup).isFile()) {
        prompt().message(QStringLiteral("Restore database cannot be found.  Exiting"),
                         QStringLiteral("Missing Database to Restore"), PromptIcon::Information);
        return closingStep(ArchiveResult::MissingBackup, host, lock);
    }
    // This is checked before any file is touched, so an unsuitable backup leaves the live database
    // as it was.
    if (const auto why = notAnItemDatabase(backup)) {
        prompt().message(QStringLiteral("%1 cannot be restored: %2.  Your database was not changed.")
                             .arg(backup, *why),
                         QStringLiteral("Not a Gavelwise Database"), PromptIcon::Warning);
        return closingStep(ArchiveResult::NotOurDatabase, host, lock);
    }
    const QString unrestore = programFile(paths, UnrestoreFileName);
    // The safety copy is made beside its final name and takes it only once the backup is in
    // place when the backup is that very file, so restoring it never destroys it first.
    const QString safety = unrestore + QStringLiteral(".new");
    // When restoring from the unrestore file itself, the safety copy waits as .new, the backup is
    // copied over the live file, and only then does .new take the unrestore name. For any other
    // backup, .new is renamed first.
    const bool backupIsSafetyCopy = sameFile(backup, unrestore);
    FileError error;
    if (!removeIfExists(safety, &error))
        return failed(error, host, lock);
    if (!takeFile(paths, host, lock, &error))
        return failed(error, host, lock);
    if (!compactInto(paths.databasePath, safety, &error))
        return failed(error, host, lock);
    if (!backupIsSafetyCopy && !renameSafely(safety, unrestore, &error))
        return failed(error, host, lock);
    if (!replaceFileSafely(backup, paths.databasePath, &error)) {
        // Here the unrestore file was never renamed over, so only the pending .new copy is
        // dropped.
        if (backupIsSafetyCopy)
            QFile::remove(safety);
        return failed(error, host, lock);
    }
    if (backupIsSafetyCopy && !renameSafely(safety, unrestore, &error))
        return failed(error, host, lock);
    prompt().message(QStringLiteral("Database ") + paths.databasePath
                         + QStringLiteral(" has been restored. Unrestore database is ") + unrestore,
                     QStringLiteral("Restore Database Complete."), PromptIcon::Information);
    host.clearStatus();
    return ArchiveResult::Done;
}

std::optional<QString> notAnItemDatabase(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read");
    // The 16-byte SQLite header is compared before opening, so a file of another kind is rejected
    // without SQLite reading it.
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("it is not a Gavelwise item database");
    f.close();
    sqlite3* db = nullptr;
    std::optional<QString> why;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        why = QStringLiteral("it cannot be opened");
    } else {
        QStringList columns;
        sqlite3_stmt* st = nullptr;
        // Reads the column names of Items. A database without that table yields no rows, so
        // columns stays empty.
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Items')", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        QString check;
        // quick_check's first row reads 'ok' for a sound file. Any other text, or no row at all,
        // counts as damage.
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (check != QLatin1String("ok")) {
            why = QStringLiteral("it is damaged");
        } else if (columns.isEmpty()) {
            why = QStringLiteral("it has no table Items");
        } else {
            // Every schema column must be present, compared case-insensitively, except UseCounter
            // and ImageLocation. The first missing one is named in the reason.
            for (const ItemColumn& c : itemColumns()) {
                const QString name = QString::fromLatin1(c.name);
                if (name == QLatin1String("UseCounter") || name == QLatin1String("ImageLocation"))
                    continue; // added by the schema step when missing
                if (!columns.contains(name, Qt::CaseInsensitive)) {
                    why = QStringLiteral("its table Items has no column %1").arg(name);
                    break;
                }
            }
        }
    }
    sqlite3_close_v2(db);
    // An empty result means the file passed every check.
    return why;
}

} // namespace gw
