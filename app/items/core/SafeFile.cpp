/*
 * Replaces, writes, renames, flushes and deletes files through POSIX calls so a target is never
 * left half-written, and locks the item database file. replaceFileSafely and writeFileSafely both
 * create a temporary file in the target's folder through openBeside, fill it, and hand it to
 * finishBeside, which flushes, closes and renames it over the target, or deletes it on failure.
 * Every failure goes through setError, which turns errno into the FileError number and text.
 */
#include "SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace gw {

namespace {

const QString Source = QStringLiteral("Gavelwise");
constexpr std::size_t BlockSize = 64 * 1024;

std::function<bool(std::int64_t)>& faultHook()
{
    static std::function<bool(std::int64_t)> hook;
    return hook;
}

bool setError(FileError* out, int err, const QString& what, const QString& path)
{
    if (out) {
        out->source = Source;
        QString text;
        // Always returns false so callers can return it directly. The description reads "Disk full
        // (writing '<path>': <system text>)".
        if (err == ENOSPC || err == EDQUOT) {
            out->number = 61;
            text = QStringLiteral("Disk full");
        } else if (err == EACCES || err == EPERM || err == EROFS) {
            out->number = 70;
            text = QStringLiteral("Permission denied");
        } else {
            out->number = 75;
            text = QStringLiteral("Path/File access error");
        }
        out->description = QStringLiteral("%1 (%2 '%3': %4)")
                               .arg(text, what, path, QString::fromLocal8Bit(std::strerror(err)));
    }
    return false;
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool writeAll(int fd, const char* data, std::size_t size)
{
    // A write may take only part of the buffer or be cut short by a signal, so it loops until
    // every byte is out and retries on EINTR.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool syncFolderOf(const QString& path)
{
    const QByteArray folder = native(QFileInfo(path).absolutePath());
    // Flushing the folder makes the rename recorded in it last past a crash.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies into an open temporary file; errno tells the failure.
bool copyInto(int in, int out)
{
    std::vector<char> block(BlockSize);
    std::int64_t written = 0;
    for (;;) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(out, block.data(), std::size_t(n)))
            return false;
        written += n;
        // The hook sees the running total after each 64 KiB block; a refusal sets ENOSPC so the
        // caller reports a full disk (61).
        if (faultHook() && !faultHook()(written)) {
            errno = ENOSPC;
            return false;
        }
    }
}

// A temporary file beside `target`; its name goes into `temp`.
int openBeside(const QString& target, QByteArray& temp)
{
    const QFileInfo t(target);
    // Same folder, so the rename stays within one file system: for "/data/items.db" the pattern is
    // "/data/.items.db.XXXXXX", and mkstemp writes the real name into temp's buffer.
    temp = native(QDir(t.absolutePath()).filePath(QStringLiteral(".%1.XXXXXX").arg(t.fileName())));
    return ::mkstemp(temp.data());
}

// Flushes and closes the temporary file and renames it over `target`; removes it on failure.
bool finishBeside(int out, const QByteArray& temp, bool ok, int err, const QString& target, FileError* error)
{
    // err is overwritten only while ok still holds, so the first failure is the one reported; the
    // descriptor is closed in every case, and the data is flushed before the rename so the target
    // never names unflushed content.
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.constData(), native(target).constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return setError(error, err, QStringLiteral("writing"), target);
    }
    syncFolderOf(target);
    return true;
}

} // namespace

void setCopyFaultHook(std::function<bool(std::int64_t)> hook) { faultHook() = std::move(hook); }

bool replaceFileSafely(const QString& source, const QString& target, FileError* error)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return setError(error, errno, QStringLiteral("reading"), source);
    QByteArray temp;
    const int out = openBeside(target, temp);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return setError(error, err, QStringLiteral("writing beside"), target);
    }
    struct stat st {};
    // The temporary file takes the source's permission bits. The source is read in full before the
    // rename, so it may be the target itself.
    if (::fstat(in, &st) == 0)
        ::fchmod(out, st.st_mode & 0777);
    const bool ok = copyInto(in, out);
    const int err = errno;
    ::close(in);
    return finishBeside(out, temp, ok, err, target, error);
}

bool writeFileSafely(const QString& target, const QByteArray& data, FileError* error)
{
    QByteArray temp;
    const int out = openBeside(target, temp);
    if (out < 0)
        return setError(error, errno, QStringLiteral("writing beside"), target);
    ::fchmod(out, 0644);
    const bool ok = writeAll(out, data.constData(), std::size_t(data.size()));
    return finishBeside(out, temp, ok, errno, target, error);
}

bool renameSafely(const QString& from, const QString& to, FileError* error)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        return setError(error, errno, QStringLiteral("renaming to"), to);
    syncFolderOf(to);
    return true;
}

bool syncFile(const QString& path, FileError* error)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return setError(error, errno, QStringLiteral("opening"), path);
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        return setError(error, err, QStringLiteral("flushing"), path);
    syncFolderOf(path);
    return true;
}

bool removeIfExists(const QString& path, FileError* error)
{
    // A file that is already gone counts as removed.
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        return setError(error, errno, QStringLiteral("deleting"), path);
    return true;
}

ExclusiveFileLock::~ExclusiveFileLock() { release(); }

bool ExclusiveFileLock::acquire(const QString& path, FileError* error)
{
    // Any lock already held is dropped first, so acquire can be called again on the same object.
    release();
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return setError(error, errno, QStringLiteral("opening"), path);
    // LOCK_NB fails at once instead of waiting while another open holds the lock; the lock lasts
    // as long as fd_ stays open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        if (error) {
            error->number = 3356;
            error->source = QStringLiteral("DAO.Workspace");
            error->description = QStringLiteral("Couldn't use '%1'; file already in use.").arg(path);
        }
        return false;
    }
    fd_ = fd;
    return true;
}

void ExclusiveFileLock::release()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool heldByThisProcess(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    // The canonical path matches a descriptor opened through a symbolic link; it is empty for a
    // missing file, which is then skipped.
    const QString real = QFileInfo(path).canonicalFilePath();
    QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return false;
    for (const QString& entry : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(entry));
        for (const QString& p : {file, real}) {
            if (p.isEmpty())
                continue;
            // The "-journal" and "-wal" files beside the database count as holding it too.
            if (target == p || target == p + QStringLiteral("-journal") || target == p + QStringLiteral("-wal"))
                return true;
        }
    }
    return false;
}

} // namespace gw
