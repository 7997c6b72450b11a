/*
 * Builds the counter report request and runs the View Counters command: the account settings are
 * read, escaped into a query address, fetched through fetchPageResult and written to the report
 * file in the program folder. escapeCounterValue serves both the account check and
 * counterReportAddress, so a value of only blanks counts as missing. The old report is removed
 * before the fetch unless keepOldOnCancel is set and the account is filled in; in that case it is
 * replaced only when a fetch that was not cancelled writes a new one.
 */
#include "Counters.h"

#include "AtomicFile.h"
#include "ListingGenerator.h"
#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QFile>

namespace gw {

QString escapeCounterValue(const QString& text)
{
    // Hex digits, indexed by each half of a byte.
    static const char* const hex = "0123456789ABCDEF";
    // Trimming first means surrounding blanks are never encoded. Encoding works on UTF-8 bytes, so
    // a non-ASCII character yields several groups; for example, "é" (C3 A9) becomes "%C3%A9".
    const QByteArray bytes = text.trimmed().toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // The cast to unsigned makes bytes above 127 compare and shift as 128..255 rather than as
        // negative values.
        const auto c = static_cast<unsigned char>(ch);
        // Letters, digits and these marks pass unchanged; "&", "=", "+", "?", blank, "#" and every
        // byte outside ASCII fall through to percent-encoding.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '@' || c == '!' || c == '*' || c == '(' ||
                           c == ')' || c == ',' || c == ':' || c == '/';
        if (plain) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('%');
            // High half, then low half: "&" (0x26) becomes "%26".
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 15]);
        }
    }
    return out;
}

QString counterReportAddress(const QString& email, const QString& password, const QString& days)
{
    // Every value is escaped here, so callers pass raw setting text.
    return QLatin1String(counters::ReportAddress) + QStringLiteral("?email=") + escapeCounterValue(email) +
           QStringLiteral("&pass=") + escapeCounterValue(password) + QStringLiteral("&history=") +
           escapeCounterValue(days) + QStringLiteral("&disp_ebay=1");
}

QString counterAccountMissingText()
{
    // The message keeps CR LF line breaks between its sentences.
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("You have not filled in your ") + QLatin1String(listing::CounterServiceName) +
           QStringLiteral(" counter settings on the Options page yet.") + crlf +
           QStringLiteral("Before you can view your counters, you must create a counter account") + crlf +
           QStringLiteral("at ") + QLatin1String(listing::CounterHomeAddress) +
           QStringLiteral(" and then fill in your counter account info on the Options page.");
}

CounterReport ViewCounters(const CounterOptions& options)
{
    CounterReport r;
    // These escaped copies serve only the emptiness test. The address below is built from the raw
    // settings, so nothing is escaped twice.
    const QString email = escapeCounterValue(readSetting(keys::HonestyEmail));
    const QString password = escapeCounterValue(readSetting(keys::HonestyPass));
    const QString days = readSetting(keys::HonestyDays);
    r.path = values().programFile(QLatin1String(counters::ReportFile));
    const bool missing = email.isEmpty() || password.isEmpty();
    // Without an account the old report always goes, so no stale report is left to open.
    if ((missing || !options.keepOldOnCancel) && QFile::exists(r.path))
        QFile::remove(r.path);
    if (missing) {
        r.accountMissing = true;
        prompt().message(counterAccountMissingText(), QLatin1String(counters::MissingCaption),
                         PromptIcon::Information);
        return r;
    }
    const QString address = counterReportAddress(readSetting(keys::HonestyEmail), readSetting(keys::HonestyPass), days);
    r.fetch = fetchPageResult(address, FetchCounterReport);
    // A cancelled fetch with keepOldOnCancel returns before writing, so the previous report stays
    // as it was.
    if (options.keepOldOnCancel && r.fetch.cancelled)
        return r;
    // A failed or empty fetch still writes a file holding only CR LF, which replaces the report.
    r.written = writeFileAtomically(r.path, (r.fetch.text + QStringLiteral("\r\n")).toUtf8(), {}, false);
    if (options.open)
        OpenInBrowser(r.path);
    return r;
}

} // namespace gw
