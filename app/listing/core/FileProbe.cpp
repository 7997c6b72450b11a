/*
 * Tests a path with stat and maps the outcome onto the program's error numbers. An embedded NUL
 * gives 52, markup in the name gives 53 when asked for, and a failing stat maps by errno.
 */
#include "FileProbe.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace gw {

ProbeResult probeFile(const QString& path, bool rejectMarkup)
{
    if (path.contains(QChar(0)))
        return {Probe::Error, fileerr::BadFileName};
    if (rejectMarkup && (path.contains(QLatin1Char('<')) || path.contains(QLatin1Char('>')) ||
                         path.contains(QLatin1Char('"'))))
        return {Probe::Error, fileerr::FileNotFound};
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return {S_ISDIR(st.st_mode) ? Probe::Missing : Probe::Exists, 0};
    switch (errno) {
    case ENOENT:
    case ENOTDIR: return {Probe::Missing, 0};
    case ENAMETOOLONG:
    case EINVAL: return {Probe::Error, fileerr::BadFileName};
    default: return {Probe::Error, fileerr::PathFileAccess};
    }
}

} // namespace gw
