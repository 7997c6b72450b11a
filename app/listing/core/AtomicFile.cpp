/*
 * Replaces a file by writing a temporary file beside it and renaming it over the target, so
 * readers see either the old contents or the complete new ones. A process-wide fault hook, set
 * through setThemesetWriteFaultHook, is consulted on every call after the caller's own
 * beforeRename.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {
// A function-local static, so every caller shares one hook, which starts empty.
std::function<bool()>& writeFaultHook()
{
    static std::function<bool()> hook;
    return hook;
}
} // namespace

void setThemesetWriteFaultHook(std::function<bool()> hook)
{
    writeFaultHook() = std::move(hook);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         const std::function<bool()>& beforeRename, bool durable)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    // The temporary file lies beside the target, so the rename never crosses file systems.
    QByteArray tmpl = QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    const QString tmpPath = QFile::decodeName(tmpl);
    bool ok = true;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // Interrupted writes are retried, and a short write continues where it stopped; a write
        // returning zero or an error ends the loop as a failure.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            ok = false;
        else
            done += w;
    }
    if (ok && durable && ::fsync(fd) != 0)
        ok = false;
    // The old file's permissions, or the usual ones for a new file (mkstemp gives 0600).
    struct stat old {};
    // Only the permission bits of an existing target are copied; with no target the file gets
    // 0644.
    if (ok && ::fchmod(fd, ::stat(QFile::encodeName(path).constData(), &old) == 0
                               ? (old.st_mode & 07777) : 0644) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && beforeRename && !beforeRename())
        ok = false;
    if (ok && writeFaultHook() && !writeFaultHook()())
        ok = false;
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0)
        ok = false;
    // Every failure removes the temporary file, leaving the target as it was.
    if (!ok) {
        QFile::remove(tmpPath);
        return false;
    }
    // Syncing the folder makes the rename itself survive a power loss; a failure here does not
    // change the result.
    const int dirFd = durable ? ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY) : -1;
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace gw
