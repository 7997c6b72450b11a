#include "ListingText.h"

#include "core/Helpers.h"

#include <cmath>

namespace gw {

QString EscapeForUrl(const QString& text)
{
    QString t = text.trimmed();
    // "%" goes first so the "%" brought in by "%20" and "%23" is not escaped again: "a b%" becomes
    // "a b%25", then "a%20b%25".
    t = ReplaceAll(t, QStringLiteral("%"), QStringLiteral("%25"));
    t = ReplaceAll(t, QStringLiteral("\\"), QStringLiteral("/"));
    t = ReplaceAll(t, QStringLiteral(" "), QStringLiteral("%20"));
    return ReplaceAll(t, QStringLiteral("#"), QStringLiteral("%23"));
}

QString EscapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // "&" is left alone, so an existing entity such as "&amp;" passes through unchanged.
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

qint16 ConvertAbsFontToRel(qint16 points)
{
    // Below 12 points, half the distance from 12 is added to 3 and rounded to nearest (ties to
    // even): 8 gives 1, 9 gives 1.5 and so 2, 11 gives 2.5 and so 2, 2 gives -2.
    if (points < 12)
        return static_cast<qint16>(std::nearbyint((points - 12) / 2.0 + 3));
    if (points == 12)
        return 3;
    if (points == 13)
        return 4;
    // 14 to 17 points give 5, 18 to 23 give 6, and 24 or more give 7.
    if (points <= 17)
        return 5;
    if (points <= 23)
        return 6;
    return 7;
}

QString webImageBase(QString& imageLoc)
{
    // An empty ImageLoc becomes "/".
    if (!imageLoc.endsWith(QLatin1Char('/')))
        imageLoc += QLatin1Char('/');
    return imageLoc;
}

QString remoteAddress(const QString& base, const QString& path)
{
    // Only the escaped file name is appended; the path's folders are dropped.
    return base + EscapeForUrl(FileNameOfPath(path));
}

namespace {
bool isSystemPath(const QString& trimmed) { return trimmed.startsWith(QLatin1Char('/')); }

// "file://" + the escaped absolute path: three slashes in all, as browsers expect.
QString systemFileAddress(const QString& trimmed) { return QStringLiteral("file://") + EscapeForUrl(trimmed); }
} // namespace

QString localPictureAddress(const QString& path)
{
    const QString t = path.trimmed();
    if (isSystemPath(t))
        return systemFileAddress(t);
    return QStringLiteral("file:///") + EscapeForUrl(path);
}

QString localThemeImageAddress(const QString& path)
{
    const QString t = path.trimmed();
    if (isSystemPath(t))
        return systemFileAddress(t);
    return QStringLiteral("file://") + ReplaceFirst(t, QStringLiteral("\\"), QStringLiteral("/"));
}

QString localMediaAddress(const QString& path)
{
    const QString t = path.trimmed();
    if (isSystemPath(t))
        return systemFileAddress(t);
    // The untrimmed path is appended as it is, spaces included, with no escaping.
    return QStringLiteral("file:///") + path;
}

} // namespace gw
