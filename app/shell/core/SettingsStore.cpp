/*
 * Stores per-user settings in one text file, reread only when the file's identity changes and
 * rewritten whole on each write. Reads and writes first call refresh(), which compares a stat
 * stamp with the one taken at the last load or save. A write changes a copy of the tree and
 * commits it only after save() has put the new file in place through a temporary file, fsync and
 * rename. Between beginBatch() and endBatch(), writes change only the tree in memory, and the
 * outermost end saves once.
 */
#include "SettingsStore.h"

#include "SettingsFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {

namespace {

// Identity of the file as last loaded, so that a change by another process is picked up.
struct FileStamp {
    // Two missing files compare equal, because the other fields stay zero.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size
            && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// When stat fails, the stamp comes back with exists set to false and all other fields zero.
FileStamp stampOf(const QByteArray& path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
    }
    return s;
}

// Reads in 64 KiB chunks until end of file and retries reads interrupted by a signal. A failed
// read returns false with only part of the data appended.
bool readWhole(const QByteArray& path, QByteArray* out)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out->append(buf, static_cast<qsizetype>(n));
    }
    ::close(fd);
    return true;
}

// write() may take fewer bytes than asked, so the loop advances by each count returned until
// nothing is left.
bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// This pointer does not own the store. The store's destructor clears it.
SettingsStore* g_store = nullptr;

} // namespace

struct SettingsStore::Impl {
    QString path;
    QByteArray nativePath;
    SettingsTree tree;
    FileStamp stamp;
    bool loaded = false;
    std::function<bool()> faultHook;
    int batchDepth = 0;
    bool batchDirty = false;

    // A file that exists but cannot be read loads as an empty tree, and its stamp is still
    // recorded.
    void refresh()
    {
        if (batchDepth > 0 && loaded)
            return; // the batch's own tree is the newest
        const FileStamp now = stampOf(nativePath);
        if (loaded && now == stamp)
            return;
        QByteArray bytes;
        tree = SettingsTree();
        if (now.exists && readWhole(nativePath, &bytes))
            tree = parseSettingsText(bytes);
        stamp = now;
        loaded = true;
    }

    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system. It is hidden with a leading dot and made unique by mkostemp.
    bool save(const QByteArray& bytes)
    {
        const QFileInfo info(path);
        const QString folder = info.absolutePath();
        if (!QDir().mkpath(folder))
            return false;
        QByteArray tmpl = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName()
                                            + QStringLiteral(".XXXXXX"));
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
        // The descriptor is closed whatever happened before, and a failing close also fails the
        // save.
        ok = (::close(fd) == 0) && ok;
        if (ok && faultHook)
            ok = faultHook();
        if (ok)
            ok = ::rename(tmpl.constData(), nativePath.constData()) == 0;
        if (!ok) {
            ::unlink(tmpl.constData());
            return false;
        }
        // Make the rename itself durable.
        const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }
};

SettingsStore::SettingsStore(QString path) : d(std::make_unique<Impl>())
{
    d->path = std::move(path);
    d->nativePath = QFile::encodeName(d->path);
}

SettingsStore::~SettingsStore()
{
    // After this, settings() falls back to its own store instead of a dangling pointer.
    if (g_store == this)
        g_store = nullptr;
}

QString SettingsStore::defaultPath()
{
    const QByteArray over = qgetenv("GW_SETTINGS_FILE");
    if (!over.isEmpty())
        return QFile::decodeName(over);
    QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME is ignored. With XDG_CONFIG_HOME=/x the path is
    // /x/gavelwise/settings.ini.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/gavelwise/settings.ini");
}

const QString& SettingsStore::path() const
{
    return d->path;
}

QString SettingsStore::read(const QString& app, const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    d->refresh();
    const SettingsEntry* e = d->tree.find(app, section, key);
    return e ? e->value : defaultValue;
}

bool SettingsStore::contains(const QString& app, const QString& section, const QString& key) const
{
    d->refresh();
    return d->tree.find(app, section, key) != nullptr;
}

bool SettingsStore::write(const QString& app, const QString& section, const QString& key,
                          const QString& value)
{
    d->refresh();
    if (d->batchDepth > 0) {
        d->tree.set(app, section, key, value);
        d->batchDirty = true;
        return true;
    }
    // Working on a copy keeps the tree matching the file when the save fails.
    SettingsTree next = d->tree;
    next.set(app, section, key, value);
    if (!d->save(formatSettingsText(next))) {
        d->loaded = false; // the file is unchanged; read it again next time
        return false;
    }
    d->tree = std::move(next);
    // The stamp is taken again after the rename, so the store does not reread its own write.
    d->stamp = stampOf(d->nativePath);
    return true;
}

void SettingsStore::beginBatch()
{
    // Refreshing before counting means the batch starts from the file as it is now. After that,
    // refresh() leaves the tree alone until the batch ends.
    d->refresh();
    ++d->batchDepth;
}

bool SettingsStore::endBatch()
{
    // An unmatched end does nothing, inner ends only decrement the depth, and a batch without
    // writes saves nothing. For example, at depth 2 the first end only lowers the depth to 1.
    if (d->batchDepth == 0 || --d->batchDepth > 0 || !d->batchDirty)
        return true;
    d->batchDirty = false;
    if (!d->save(formatSettingsText(d->tree))) {
        // The depth is already 0, so the next refresh reloads the file and discards the batch's
        // writes.
        d->loaded = false; // the file is unchanged; read it again next time
        return false;
    }
    d->stamp = stampOf(d->nativePath);
    return true;
}

void SettingsStore::setWriteFaultHook(std::function<bool()> hook)
{
    d->faultHook = std::move(hook);
}

SettingsStore& settings()
{
    if (!g_store) {
        // Nobody installed a store: use the user's own file, created once and kept.
        static SettingsStore fallback(SettingsStore::defaultPath());
        return fallback;
    }
    return *g_store;
}

void setSettings(SettingsStore* store)
{
    // The caller keeps ownership. Passing nullptr makes settings() use the fallback store again.
    g_store = store;
}

SettingsStore* installedSettings()
{
    return g_store;
}

} // namespace gw
