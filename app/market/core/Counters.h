#pragma once
// View Counters: the counter service's report of all the seller's counters, fetched with the
// account from the Options panel, written to "ctrtemp.htm" and opened in the browser.

#include "FetchPage.h"

#include <QString>

namespace gw {

namespace counters {
inline constexpr const char* ReportAddress = "http://www.honesty.example/cgi-bin/showcounters.cgi";
inline constexpr const char* ReportFile = "ctrtemp.htm";
inline constexpr const char* MissingCaption = "Account not created";
} // namespace counters

// A query value for the report address: trimmed, then every byte that could end or change the
// value ("&", "=", "+", "?", "\"...) and everything outside ASCII percent-encoded (UTF-8), so a
// password arrives as typed. Blank and "#" become %20 and %23 as EscapeForUrl writes them.
QString escapeCounterValue(const QString& text);

// The report address for the account and the days of history.
QString counterReportAddress(const QString& email, const QString& password, const QString& days);

// The "Account not created" message text.
QString counterAccountMissingText();

struct CounterReport {
    bool accountMissing = false; // the message was shown; nothing was fetched or written
    QString path;                // the report file ("ctrtemp.htm" in the program folder)
    bool written = false;        // the file was written (also with an empty page)
    FetchResult fetch;           // what the fetch brought back
};

struct CounterOptions {
    bool open = true; // open the report in the browser
    // Command line: a fetch ended by Ctrl+C changes nothing, so the old report is removed
    // only when a new one replaces it (the window deletes it before fetching).
    bool keepOldOnCancel = false;
};

// The command: deletes an old report first, checks the account (message), fetches the report
// (kind 8), writes it with a final CR LF even when empty and opens it in the browser.
// Settings HonestyEmail, HonestyPass and HonestyDays.
CounterReport ViewCounters(const CounterOptions& options = {});

} // namespace gw
