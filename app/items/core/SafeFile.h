#pragma once
// File steps that never leave a file half-written: a new content is written beside the
// target under a temporary name, flushed to disk and renamed into place, so a crash or a
// full disk at any moment leaves either the old or the new file whole.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace gw {

// A failed file step, for the standard error box.
struct FileError {
    int number = 0; // 61 disk full, 70 permission denied, 75 path/file access error
    QString source;
    QString description;
};

// Copies `source` over `target` (which may exist, and may be `source` itself).
bool replaceFileSafely(const QString& source, const QString& target, FileError* error);

// Writes `data` as the whole new content of `target`.
bool writeFileSafely(const QString& target, const QByteArray& data, FileError* error);

// Renames `from` over `to` and flushes the folder.
bool renameSafely(const QString& from, const QString& to, FileError* error);

// Flushes a file's content to disk.
bool syncFile(const QString& path, FileError* error);

// Deletes a file if it exists; false only when it exists and cannot be deleted.
bool removeIfExists(const QString& path, FileError* error);

// Test hook: called after each block a copy has written, with the bytes written so far;
// returning false makes the copy fail there as a full disk would. Empty: no hook.
void setCopyFaultHook(std::function<bool(std::int64_t written)> hook);

// A lock that keeps every other open of the item database file out (the database layer
// opens with a shared or exclusive lock of the same kind), held while the file is replaced.
class ExclusiveFileLock {
public:
    ExclusiveFileLock() = default;
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    // False (with the error) when the file is missing or opened elsewhere.
    bool acquire(const QString& path, FileError* error);
    void release();

private:
    int fd_ = -1;
};

// True when a descriptor of this process still refers to `path` (or its journal): some
// connection still holds the file. Where the system cannot tell, false.
bool heldByThisProcess(const QString& path);

} // namespace gw
