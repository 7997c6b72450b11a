#pragma once
// The maker's server settings file ("/rmhome/upgrade.txt"). It is never parsed as markup: each
// part is found by an exact marker, each search starting just after the value found before.
// Attribute values run to the next double quote, element texts to the next "<".

#include <QString>

#include <optional>

namespace gw::upgrade {

inline constexpr const char* ServerFilePath = "/rmhome/upgrade.txt";

// Markers 1-9: this product's record and the page-address record of one program version.
struct ServerHeader {
    QString exeVersion;      // newest program version, as written
    QString chargesVersion;  // read and not used
    QString msgNum;          // message number, as written
    QString message;         // the maker's message
    QString newFeatures;
    QString upgradeUrl;
    QString locationVersion; // version of the page-address set, as written
    qsizetype next = 0;      // where the search for the page addresses starts
};

// Markers 10-17, in the order they are read.
struct ServerAddresses {
    QString homePage, startPage, relistPage, leaveFeedback, viewFeedback, sellerReport, listing,
        dutchBidHistory;
};

// A marker that is missing, or a value that runs to the end of the file without its closing
// character. `marker` names the marker searched for.
struct ServerFileError {
    QString marker;
};

template <typename T>
struct Parsed {
    std::optional<T> value;
    ServerFileError error; // set when value is empty
};

// `<ServerData ExeVersion="2.1"` for version 2.1: major and minor in decimal.
QString serverDataMarker(int major, int minor);

Parsed<ServerHeader> parseServerHeader(const QString& text, int major, int minor);
Parsed<ServerAddresses> parseServerAddresses(const QString& text, qsizetype from);

// Conversions of the file's numbers; nullopt when the text is not a number.
// A decimal number with "." as separator (blanks around allowed, no exponent).
std::optional<double> parseVersionNumber(const QString& text);
// A whole number (a decimal one is rounded half to even), 32-bit.
std::optional<qint32> parseWholeNumber(const QString& text);

// The program version as a number: major + minor / 100 (2.5 counts as 2.05).
double programVersionNumber(int major, int minor);

// Whether an address from the file may replace a stored one: an absolute http or https
// address with a host and no blanks or control characters.
bool isWebAddress(const QString& address);

} // namespace gw::upgrade
