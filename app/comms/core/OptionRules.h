#pragma once
// The Options panel's field rules and texts, without a window: what a key press may enter,
// what a field becomes when it loses the focus, and the messages of the panel.

#include <QChar>
#include <QString>

namespace gw::options {

inline constexpr const char* UseridWarningCaption = "Invalid Userid";
QString useridWarningText();
// Typing this character into the FTP user id warns (the character is still accepted).
bool warnsInUserid(QChar typed);

// Key filters: true when the key may be typed (Backspace is always allowed by the caller).
bool isDigitKey(QChar c);
bool isMoneyKey(QChar c); // digits and "."

// Values on leaving a field.
QString imageLocOnLeave(const QString& text);   // trimmed, ends in "/" unless empty
QString auctionDirOnLeave(const QString& text); // no leading "/" or "\", ends in "/" unless empty
QString honestyDaysOnLeave(const QString& text); // whole number 0..30; blank or not a number: "0"
QString pastDaysOnLeave(const QString& text);    // blank: "1"
QString moneyOnLeave(const QString& text);      // "0.00" pattern; not a number: unchanged
QString moneyWhenEmptied(const QString& text);  // "" becomes "0"

// What Apply stores for the two day counts: the whole number the field holds after its
// leave rule ("007" -> "7"), never failing on an empty or odd field.
QString honestyDaysStored(const QString& text);
QString pastDaysStored(const QString& text);

// Messages.
inline constexpr const char* IncorrectValueCaption = "Incorrect Option Value";
inline constexpr const char* IncorrectValueText =
    "One of the option settings has an incorrect value. Please double check your settings.  "
    "Check the Country field first.";
inline constexpr const char* HostDirHelpCaption = "Host Upload Directory Help";
inline constexpr const char* WebRootHelpCaption = "Web Root Location Help";
QString hostDirHelpText();
QString webRootHelpText();
// The address the page-locations note opens: the program-wide home page + "URLSetup.htm".
QString pageLocationsAddress(const QString& homePage);
inline constexpr const char* PageLocationsNote =
    "eBay changes the addresses of its pages from time to time.  Ravenmoor keeps the current "
    "list on its web site: click here to see it.";
QString connectSuccessText(const QString& host);

} // namespace gw::options
