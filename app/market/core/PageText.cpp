/*
 * Turns pieces of page text into values: leading numbers become Money, several date and time
 * shapes become UTC date-times that are then moved by the time-zone bias, and a PageCursor walks a
 * page by searching for markers from its current place. readPageDate tries the fixed 18-character
 * form first without building strings, then a month-name reader for text that starts with a
 * letter, then the general parser. The readers return nullopt rather than guess. skipPast, skipTo
 * and take report a missing marker by returning false without moving.
 */
#include "PageText.h"

#include "DateValue.h"

#include <QStringList>

namespace gw::market {

Money leadingNumber(const QString& text)
{
    // Reads a sign, digits and up to five decimals, ignoring whatever follows; "  -12.345abc"
    // gives whole 12 and fraction 34500 hundred-thousandths, rounded to 3450 and then negated.
    // Text with no digits gives zero.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Whole units capped well inside the money range, so any run of digits stays defined.
    constexpr std::int64_t Cap = 900000000000000LL;
    std::int64_t whole = 0;
    // Only ASCII digits count, because isDigit also accepts digits from other scripts, whose code
    // minus '0' would not be their value.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        whole = whole * 10 + (text[i].unicode() - '0');
        if (whole > Cap)
            whole = Cap;
        ++i;
    }
    std::int64_t fraction = 0; // in hundred-thousandths, rounded below
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        int digits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            if (digits < 5) {
                fraction = fraction * 10 + (text[i].unicode() - '0');
                ++digits;
            }
            ++i;
        }
        for (; digits < 5; ++digits)
            fraction *= 10;
    }
    // (fraction + 5) / 10 rounds the fifth decimal half up: .12345 gives 12345, then 1235. The
    // rounding works on the magnitude before the sign is applied.
    std::int64_t units = whole * Money::Scale + (fraction + 5) / 10;
    return Money::fromUnits(negative ? -units : units);
}

Money readAmount(const QString& textFromAmount)
{
    const qsizetype lt = textFromAmount.indexOf(QLatin1Char('<'));
    QString amount = lt < 0 ? textFromAmount : textFromAmount.left(lt);
    // Commas are removed before the number is read, and the cut at the first "<" keeps markup from
    // adding digits.
    amount.remove(QLatin1Char(','));
    return leadingNumber(amount);
}

namespace {

int monthOf(const QString& name)
{
    static const char* const Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString lower = name.left(3).toLower();
    if (name.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        if (lower == QLatin1String(Months[m]))
            return m + 1;
    }
    return 0;
}

// Two-digit years as the old date readers took them: 00-29 are 2000s, 30-99 are 1900s.
int fullYear(int year, int digits)
{
    if (digits > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// "H:mm", "H:mm:ss", either with " AM"/" PM" (or without the blank).
std::optional<QTime> readTime(const QString& raw)
{
    const QString text = raw.trimmed();
    // A blank time reads as midnight, so a date without a time is still accepted.
    if (text.isEmpty())
        return QTime(0, 0);
    int parts[3] = {0, 0, 0};
    int count = 0, digits = 0;
    qsizetype i = 0;
    // Each part takes at most two digits, and there are at most three parts. The scan stops at the
    // first other character and leaves the rest as the AM/PM suffix.
    for (; i < text.size() && count < 3; ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (++digits > 2)
                return std::nullopt;
            parts[count] = parts[count] * 10 + (c.unicode() - '0');
        } else if (c == QLatin1Char(':') && digits > 0 && count < 2) {
            ++count;
            digits = 0;
        } else {
            break;
        }
    }
    // An hour and a minute are both needed: "7" and "7:" fail, while "7:05" passes.
    if (digits == 0 || count < 1)
        return std::nullopt;
    int hour = parts[0];
    const QString suffix = text.mid(i).trimmed().toUpper();
    if (suffix == QLatin1String("PM") || suffix == QLatin1String("AM")) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, and 3 PM becomes 15.
        hour = hour % 12 + (suffix == QLatin1String("PM") ? 12 : 0);
    } else if (!suffix.isEmpty()) {
        return std::nullopt;
    }
    const QTime t(hour, parts[1], parts[2]);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// "Mon-DD-YY[YY] time" or "Mon DD YYYY time" (the first "," already gone or not).
std::optional<QDateTime> readMonthNameDate(const QString& raw)
{
    QString text = raw.simplified();
    // Commas become blanks and the blanks are squeezed again, so "Jan 5, 2003" and "Jan 5 2003"
    // split alike.
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    text = text.simplified();
    QString datePart, timePart;
    QStringList parts;
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.isEmpty())
        return std::nullopt;
    if (words[0].contains(QLatin1Char('-'))) {
        parts = words[0].split(QLatin1Char('-'));
        timePart = words.mid(1).join(QLatin1Char(' '));
    } else if (words.size() >= 3) {
        parts = words.mid(0, 3);
        timePart = words.mid(3).join(QLatin1Char(' '));
    }
    if (parts.size() != 3)
        return std::nullopt;
    const int month = monthOf(parts[0]);
    bool dayOk = false, yearOk = false;
    const int day = parts[1].toInt(&dayOk);
    const int year = parts[2].toInt(&yearOk);
    if (!month || !dayOk || !yearOk || parts[2].size() == 3 || parts[2].size() > 4)
        return std::nullopt;
    const QDate date(fullYear(year, int(parts[2].size())), month, day);
    const auto time = readTime(timePart);
    if (!date.isValid() || !time)
        return std::nullopt;
    return QDateTime(date, *time, Qt::UTC);
}

} // namespace

// The marketplace's own form "Mmm-DD-YY HH:MM:SS" read without building any text: the
// sellers list carries two of them on each of thousands of rows.
std::optional<QDateTime> readCompactDate(QStringView t)
{
    auto digit = [&t](qsizetype i) { return i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); };
    auto num = [&t](qsizetype i, int n) {
        int v = 0;
        for (int k = 0; k < n; ++k)
            v = v * 10 + (t[i + k].unicode() - '0');
        return v;
    };
    // Mmm-DD-YY HH:MM:SS is 18 characters; anything else goes the general way.
    if (t.size() != 18 || t[3] != QLatin1Char('-') || t[6] != QLatin1Char('-') || t[9] != QLatin1Char(' ') ||
        t[12] != QLatin1Char(':') || t[15] != QLatin1Char(':'))
        return std::nullopt;
    // The day, year, hour, minute and second positions must be ASCII digits before num reads them
    // without checks.
    for (const qsizetype i : {4, 5, 7, 8, 10, 11, 13, 14, 16, 17})
        if (!digit(i))
            return std::nullopt;
    const int month = monthOf(t.left(3).toString());
    // "Mar-07-03 14:05:09" gives 2003-03-07 14:05:09 UTC; the year goes through the same two-digit
    // rule.
    const QDate date(fullYear(num(7, 2), 2), month, num(4, 2));
    const QTime time(num(10, 2), num(13, 2), num(16, 2));
    if (!month || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDateTime> readPageDate(const QString& text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (const auto fast = readCompactDate(trimmed))
        return fast;
    const QString t = trimmed.toString();
    if (t.isEmpty())
        return std::nullopt;
    // Text starting with a letter is left to the month-name reader even if that reader fails; the
    // general parser sees only other text.
    if (t.front().isLetter())
        return readMonthNameDate(t);
    const auto general = parseDateText(t);
    if (!general)
        return std::nullopt;
    return QDateTime(general->date(), general->time(), Qt::UTC);
}

QDateTime shiftFromPacific(const QDateTime& pacific, int biasMinutes)
{
    // Adds (480 - bias) minutes: with biasMinutes 300 the time moves 180 minutes later, and with
    // 480 it is unchanged.
    return pacific.addSecs(qint64(480 - biasMinutes) * 60);
}

QDateTime zeroDateTime()
{
    return QDateTime(zeroDate(), QTime(0, 0), Qt::UTC);
}

bool PageCursor::skipPast(const QString& marker)
{
    const qsizetype at = text_.indexOf(marker, at_);
    if (at < 0)
        return false;
    at_ = at + marker.size();
    return true;
}

bool PageCursor::skipTo(const QString& marker)
{
    const qsizetype at = text_.indexOf(marker, at_);
    if (at < 0)
        return false;
    at_ = at;
    return true;
}

QString PageCursor::upTo(const QString& stop) const
{
    const qsizetype at = text_.indexOf(stop, at_);
    // When the stop is missing, upTo returns the rest of the page rather than failing.
    return at < 0 ? text_.mid(at_) : text_.mid(at_, at - at_);
}

bool PageCursor::take(const QString& stop, QString& into)
{
    const qsizetype at = text_.indexOf(stop, at_);
    if (at < 0)
        return false;
    into = text_.mid(at_, at - at_);
    // take leaves the cursor on the stop, not past it, so the next search starts at the stop
    // itself.
    at_ = at;
    return true;
}

bool PageCursor::startsWith(const QString& prefix, Qt::CaseSensitivity cs) const
{
    return QStringView(text_).mid(at_).startsWith(prefix, cs);
}

qsizetype PageCursor::find(const QString& marker) const
{
    return text_.indexOf(marker, at_);
}

void PageCursor::advance(qsizetype n)
{
    at_ = qMin(at_ + n, text_.size());
}

} // namespace gw::market
