/*
 * Reads the update server's reply by searching for fixed markers in order. The readers share one
 * position, so each marker is searched for after the previous value, and the markers must appear
 * in the expected order. The first missing marker is recorded in the error, and the result returns
 * without its value set. parseServerHeader leaves its end position in next, and
 * parseServerAddresses reads the eight page addresses from there.
 */
#include "ServerFile.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace gw::upgrade {

namespace {

// Finds `marker` from `pos`; the value runs from just after it up to `close`.
// Returns false when the marker or the closing character is missing.
bool readValue(const QString& text, qsizetype& pos, const QString& marker, QChar close, QString* value,
               ServerFileError& error)
{
    const qsizetype at = text.indexOf(marker, pos);
    if (at < 0) {
        error.marker = marker;
        return false;
    }
    const qsizetype start = at + marker.size();
    // With no value to read, only the marker must be present, and the position moves just past it.
    if (!value) {
        pos = start;
        return true;
    }
    const qsizetype end = text.indexOf(close, start);
    if (end < 0) {
        error.marker = marker;
        return false;
    }
    *value = text.mid(start, end - start);
    // The position stops on the closing character, which the next search or the message offset
    // relies on.
    pos = end;
    return true;
}

} // namespace

QString serverDataMarker(int major, int minor)
{
    return QStringLiteral("<ServerData ExeVersion=\"%1.%2\"").arg(major).arg(minor);
}

Parsed<ServerHeader> parseServerHeader(const QString& text, int major, int minor)
{
    Parsed<ServerHeader> r;
    ServerHeader h;
    qsizetype pos = 0;
    const QChar quote('"');
    const QChar open('<');
    auto attr = [&](const char* marker, QString* value) {
        return readValue(text, pos, QLatin1String(marker), quote, value, r.error);
    };
    auto element = [&](const char* marker, QString* value) {
        return readValue(text, pos, QLatin1String(marker), open, value, r.error);
    };
    if (!attr("product=\"Gavelwise Heritage for eBay\"", nullptr) || !attr("CurrentExeVersion=\"", &h.exeVersion)
        || !attr("CurrentChargesVersion=\"", &h.chargesVersion) || !attr("MsgNum=\"", &h.msgNum))
        return r;
    // The message follows the record's closing ">" after the number's quote.
    const qsizetype messageStart = pos + 2;
    // Example: for MsgNum="12">Hello<NewFeatures>, pos sits on the quote after 12, messageStart
    // skips that quote and ">", and the message is "Hello". A reply ending there has no "<" to
    // find and fails under the MsgNum marker.
    const qsizetype messageEnd = messageStart <= text.size() ? text.indexOf(open, messageStart) : -1;
    if (messageEnd < 0) {
        r.error.marker = QStringLiteral("MsgNum=\"");
        return r;
    }
    h.message = text.mid(messageStart, messageEnd - messageStart);
    pos = messageEnd;
    if (!element("<NewFeatures>", &h.newFeatures) || !element("<UpgradeURL>", &h.upgradeUrl))
        return r;
    // Example: major 3 and minor 5 search for <ServerData ExeVersion="3.5"; only the marker must
    // be present.
    const QString data = serverDataMarker(major, minor);
    if (!readValue(text, pos, data, quote, nullptr, r.error))
        return r;
    if (!attr("ServerLocationVersion=\"", &h.locationVersion))
        return r;
    h.next = pos;
    r.value = h;
    return r;
}

Parsed<ServerAddresses> parseServerAddresses(const QString& text, qsizetype from)
{
    Parsed<ServerAddresses> r;
    ServerAddresses a;
    // A negative start begins at 0, and a start past the end begins at the end, where each search
    // then fails.
    qsizetype pos = qBound<qsizetype>(0, from, text.size());
    struct Part {
        const char* marker;
        QString* value;
    };
    const Part parts[] = {
        {"<HomePage>", &a.homePage},         {"<StartPage>", &a.startPage},
        {"<RelistPage>", &a.relistPage},     {"<LeaveFeedback>", &a.leaveFeedback},
        {"<ViewFeedback>", &a.viewFeedback}, {"<SellerReport>", &a.sellerReport},
        {"<Listing>", &a.listing},           {"<DutchBidHistory>", &a.dutchBidHistory},
    };
    for (const Part& p : parts)
        if (!readValue(text, pos, QLatin1String(p.marker), QChar('<'), p.value, r.error))
            return r;
    r.value = a;
    return r;
}

std::optional<double> parseVersionNumber(const QString& text)
{
    // Accepts an optional sign with digits and an optional point and decimals, or a leading-point
    // decimal, within whitespace: " 2.5 " passes, while "1e3", "." and "1,000" fail.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint32> parseWholeNumber(const QString& text)
{
    const std::optional<double> v = parseVersionNumber(text);
    if (!v)
        return std::nullopt;
    const double rounded = std::nearbyint(*v); // the default rounding: half to even
    // Example: "2.5" rounds to 2 and "3.5" to 4; "2147483648" is outside the 32-bit range and
    // gives no value.
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

double programVersionNumber(int major, int minor)
{
    // The minor number counts hundredths: 3 and 5 give 3.05, while 3 and 50 give 3.5.
    return major + minor / 100.0;
}

bool isWebAddress(const QString& address)
{
    // Any whitespace or control character rejects the address before it is parsed.
    for (const QChar c : address)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace gw::upgrade
