#pragma once
// Reading values out of marketplace pages by exact marker texts (never as HTML): amounts,
// date-times, the Pacific-time shift, and a cursor that only moves forward.

#include "Money.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace gw::market {

// The leading number of a text the way a lenient number reader takes it: blanks skipped,
// optional sign, digits, one decimal point; reading stops at the first other character;
// no digits give 0. Kept to four decimals.
Money leadingNumber(const QString& text);

// An amount as the pages give it: the characters up to the next "<", every "," removed,
// then read as a leading number.
Money readAmount(const QString& textFromAmount);

// A date-time of a page: the general date forms plus the marketplace's "Mar-05-00 14:22:11"
// and "Mar 05 2000 14:22:11" (month names in English). nullopt when it is no date.
// Page times are wall-clock values with no zone: they are kept as UTC date-times, so that
// shifting them never meets a daylight-saving change and reading them never asks the system
// for its zone.
std::optional<QDateTime> readPageDate(const QString& text);

// Times on the pages are Pacific standard time (bias 480 minutes); local time has
// `biasMinutes`. The shift is applied in whole minutes, so a half-hour zone lands exactly.
QDateTime shiftFromPacific(const QDateTime& pacific, int biasMinutes);

// The zero date-time (a time of day only, at midnight).
QDateTime zeroDateTime();

// A forward-only position in a page. Each step either succeeds (moving on) or fails and
// leaves the position where it was, so a reader can stop at the first missing marker and
// report the text still to be read.
class PageCursor {
public:
    explicit PageCursor(const QString& text, qsizetype at = 0) : text_(text), at_(at) {}

    // Moves to just after the next occurrence of `marker`.
    bool skipPast(const QString& marker);
    // Moves to the start of the next occurrence of `marker`.
    bool skipTo(const QString& marker);
    // The text from here up to (not including) the next `stop`; the whole rest when absent.
    QString upTo(const QString& stop) const;
    // The same, moving the cursor to the stop text (false, and no move, when absent).
    bool take(const QString& stop, QString& into);
    bool startsWith(const QString& prefix, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    qsizetype find(const QString& marker) const;
    void advance(qsizetype n);

    qsizetype position() const { return at_; }
    void setPosition(qsizetype at) { at_ = at; }
    QString rest() const { return text_.mid(at_); }
    QString restPreview(int chars) const { return text_.mid(at_, chars); }
    bool atEnd() const { return at_ >= text_.size(); }

private:
    const QString& text_;
    qsizetype at_;
};

} // namespace gw::market
