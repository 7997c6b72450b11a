#pragma once
// Backing up and restoring the live item database, as logic: the archive window's "&Ok" with
// every step and message, behind a host that closes and reopens the program's connections.
//
// No connection of the program holds the file while it is compacted or replaced: the host
// closes them all (and the database layer closes any left), the run checks that no descriptor of this process still refers to the
// file, and an exclusive lock keeps other processes out until the run is over. The live
// file is only ever replaced whole (see SafeFile.h).

#include <QString>

#include <optional>

namespace gw {

enum class ArchiveOperation { Archive, Restore };

// "Archive" / "Restore", and the archive window's caption and explanatory text.
QString operationWord(ArchiveOperation op);
QString archiveWindowCaption(ArchiveOperation op);
QString archiveExplanation(ArchiveOperation op);

// "Backup Now" / "Restore Now" step 1: the "Closing Database Windows" question.
// True when the user answers OK.
bool confirmClosingDatabase(ArchiveOperation op);

// Scratch and safety copies in the program folder.
inline constexpr const char* ScratchFileName = "GW2new.mdb";
inline constexpr const char* UnrestoreFileName = "GW2Unrestore.mdb";
inline constexpr const char* ProcessingText = "Processing - please wait";

class ArchiveHost {
public:
    virtual ~ArchiveHost() = default;
    // Step 3: the status panel shows `ProcessingText`; "&Ok" and "&Cancel" become disabled.
    virtual void processingStarted() {}
    // Every window drops its record sets and every database connection of the program closes.
    virtual void closeConnections() = 0;
    // The closing step: ItemDatabase is opened again (shared) on the live database.
    virtual void reopenDatabase() = 0;
    // Clears the status panel.
    virtual void clearStatus() {}
};

enum class ArchiveResult {
    MissingName,    // message shown; nothing changed, the buttons stay usable
    MissingBackup,  // restore: message shown, live database untouched
    NotOurDatabase, // restore: the file is no item database; message, live database untouched
    Failed,         // standard error box shown; see the run's steps
    Done,           // message shown; the window closes and the program ends
};

struct ArchivePaths {
    QString programDir;   // where GW2new.mdb and GW2Unrestore.mdb go
    QString databasePath; // the live database
};
// From the program-wide values.
ArchivePaths currentArchivePaths();

// The archive window's "&Ok" with the file name field's text, up to (not including) closing
// the window and ending the program when the result is Done. Every other result has run
// the closing step.
ArchiveResult runArchiveOk(ArchiveOperation op, const QString& fileName, ArchiveHost& host,
                           const ArchivePaths& paths);
ArchiveResult archiveDatabase(const QString& archiveFile, ArchiveHost& host, const ArchivePaths& paths);
ArchiveResult restoreDatabase(const QString& backupFile, ArchiveHost& host, const ArchivePaths& paths);

// Why `path` cannot be restored (it is no SQLite database, or has no table Items with the
// item columns, or is damaged); nullopt when it is an item database.
std::optional<QString> notAnItemDatabase(const QString& path);

} // namespace gw
