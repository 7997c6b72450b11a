// One line of a themeset file: its values, their kinds and their written forms.

#include "Themeset.h"

#include <QLocale>

#include <cmath>

namespace gw {

namespace {

// The same form serves both ways: dateTime() writes a value with it, and parseAdtLine accepts a
// #...# value that reads with it or as a bare yyyy-MM-dd date.
const QString DateForm = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The C locale makes "." the decimal mark whatever the user's locale is. Surrounding blanks are
// dropped, and empty text fails to parse. A non-finite result is refused, so such text stays a
// string.
std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Whole numbers below 1e15 in magnitude are written without a fraction, so 16.0 gives "16" and
// 4727836.0 gives "4727836". Any other value gets up to 15 significant digits, so 0.1 gives "0.1".
QString numberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// Only space and tab count as blanks between values; other whitespace stays part of an unquoted
// value until trimmed().
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

} // namespace

AdtValue AdtValue::string(const QString& s)
{
    AdtValue v;
    v.text = s;
    return v;
}

AdtValue AdtValue::num(double n)
{
    AdtValue v;
    v.kind = Kind::Number;
    v.number = n;
    return v;
}

AdtValue AdtValue::flag(bool b)
{
    AdtValue v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}

AdtValue AdtValue::dateTime(const QDateTime& t)
{
    AdtValue v;
    v.kind = Kind::DateTime;
    v.text = t.toString(DateForm);
    return v;
}

// A DateTime gives its text without the # marks, and a number gives the same digits that written()
// puts in the file.
QString AdtValue::toText() const
{
    switch (kind) {
    case Kind::String: return text;
    case Kind::Number: return numberText(number);
    case Kind::Boolean: return boolean ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::DateTime: return text;
    }
    return text;
}

// A boolean reads as -1 for true and 0 for false. A DateTime never reads as a number. A string
// reads as a number only when all of its trimmed text parses as one.
std::optional<double> AdtValue::toNumber() const
{
    switch (kind) {
    case Kind::Number: return number;
    case Kind::Boolean: return boolean ? -1.0 : 0.0;
    case Kind::String: return numberIn(text);
    case Kind::DateTime: return std::nullopt;
    }
    return std::nullopt;
}

// A string "true" or " FALSE " decides by its word. Anything else is set only when it reads as a
// nonzero number: "0" and "abc" are unset, "1" and #TRUE# (-1) are set.
bool AdtValue::isSet() const
{
    if (kind == Kind::String) {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto n = toNumber();
    return n && *n != 0.0;
}

// Numbers go through numberText, so a value read as "16.0" is written back as "16".
QString AdtValue::written() const
{
    switch (kind) {
    // The format has no escape for a double quotation mark; one written as it is would end
    // the string early and leave the file unreadable, so it becomes an apostrophe.
    case Kind::String: return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
    case Kind::Number: return numberText(number);
    case Kind::Boolean: return boolean ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
    case Kind::DateTime: return QLatin1Char('#') + text + QLatin1Char('#');
    }
    return QString();
}

// Equality goes by kind and written form, so two strings that differ only in " against ' compare
// equal.
bool AdtValue::operator==(const AdtValue& o) const
{
    return kind == o.kind && written() == o.written();
}

// A quoted or #-marked value runs to the next identical mark, so a comma inside quotes is kept. An
// unquoted value runs to the next comma and is trimmed. For example, "A", 12 ,#TRUE# gives String
// A, Number 12 and Boolean true, and ,1 gives an empty String followed by Number 1.
std::optional<std::vector<AdtValue>> parseAdtLine(const QString& line)
{
    std::vector<AdtValue> values;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (pos < n && isBlank(line[pos]))
        ++pos;
    // A blank line yields an empty list, which is not the same as a malformed line.
    if (pos == n)
        return values; // a blank line holds no values
    for (;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        AdtValue v;
        const QChar c = pos < n ? line[pos] : QChar();
        if (c == QLatin1Char('"') || c == QLatin1Char('#')) {
            const qsizetype close = line.indexOf(c, pos + 1);
            if (close < 0)
                return std::nullopt;
            const QString inner = line.mid(pos + 1, close - pos - 1);
            pos = close + 1;
            if (c == QLatin1Char('"')) {
                v = AdtValue::string(inner);
            } else if (inner.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
                v = AdtValue::flag(true);
            } else if (inner.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
                v = AdtValue::flag(false);
            } else {
                const QString t = inner.trimmed();
                if (!QDateTime::fromString(t, DateForm).isValid() &&
                    !QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
                    return std::nullopt;
                v.kind = AdtValue::Kind::DateTime;
                v.text = t;
            }
        } else {
            // Without a comma the value runs to the end of the line.
            qsizetype end = line.indexOf(QLatin1Char(','), pos);
            if (end < 0)
                end = n;
            const QString raw = line.mid(pos, end - pos).trimmed();
            pos = end;
            // Text that parses becomes a Number, so 4 is a number while Left and an empty field
            // stay strings.
            if (const auto num = numberIn(raw); num && !raw.isEmpty())
                v = AdtValue::num(*num);
            else
                v = AdtValue::string(raw);
        }
        values.push_back(v);
        while (pos < n && isBlank(line[pos]))
            ++pos;
        if (pos == n)
            return values;
        // After a value only blanks may come before the comma, so "a"b or #TRUE#x is malformed.
        if (line[pos] != QLatin1Char(','))
            return std::nullopt;
        ++pos;
        // Nothing after a comma means the line was cut there.
        if (QStringView(line).mid(pos).trimmed().isEmpty())
            return std::nullopt;
    }
}

// Values are joined by bare commas with no blanks and no line end. Parsing the result gives back
// the same values, except that a " in a string comes back as '.
QString writeAdtLine(const std::vector<AdtValue>& values)
{
    QString out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += values[i].written();
    }
    return out;
}

} // namespace gw
