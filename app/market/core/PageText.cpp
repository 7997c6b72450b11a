#include "PageText.h"

#include "DateValue.h"

#include <QStringList>

namespace gw::market {

Money leadingNumber(const QString& text)
{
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
    std::int64_t units = whole * Money::Scale + (fraction + 5) / 10;
    return Money::fromUnits(negative ? -units : units);
}

Money readAmount(const QString& textFromAmount)
{
    const qsizetype lt = textFromAmount.indexOf(QLatin1Char('<'));
    QString amount = lt < 0 ? textFromAmount : textFromAmount.left(lt);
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

std::optional<QTime> readTime(const QString& text)
{
    if (text.isEmpty())
        return QTime(0, 0);
    for (const char* form : {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP"}) {
        const QTime t = QTime::fromString(text, QLatin1String(form));
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

// "Mon-DD-YY[YY] time" or "Mon DD YYYY time" (the first "," already gone or not).
std::optional<QDateTime> readMonthNameDate(const QString& raw)
{
    QString text = raw.simplified();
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
    return QDateTime(date, *time);
}

} // namespace

std::optional<QDateTime> readPageDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.front().isLetter())
        return readMonthNameDate(t);
    return parseDateText(t);
}

QDateTime shiftFromPacific(const QDateTime& pacific, int biasMinutes)
{
    return pacific.addSecs(qint64(480 - biasMinutes) * 60);
}

QDateTime zeroDateTime()
{
    return QDateTime(zeroDate(), QTime(0, 0));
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
    return at < 0 ? text_.mid(at_) : text_.mid(at_, at - at_);
}

bool PageCursor::take(const QString& stop, QString& into)
{
    const qsizetype at = text_.indexOf(stop, at_);
    if (at < 0)
        return false;
    into = text_.mid(at_, at - at_);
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
