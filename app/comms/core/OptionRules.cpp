/*
 * Holds the Options panel's field rules: key filters for typed characters, clean-ups applied when
 * a field loses focus, the forms stored for day counts and money, and the fixed help and message
 * texts. The `...OnLeave` functions return what the field shows, while the `...Stored` ones start
 * from those results and yield a plain number text.
 */
#include "OptionRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace gw::options {

QString useridWarningText()
{
    return QStringLiteral(
        "Userid's don't usually have an '@' in them.  Please note this field is for Userid, not "
        "email address.  Userid is usually the just the part preceeding the '@'.  For instance, my "
        "userid is 'ravenmoor' and my email address is 'ravenmoor@ravenmoor.example'.  "
        "Very few web space providers require a '@' in the userid.  If you aren't sure, don't "
        "include the '@' and everything after it.");
}

bool warnsInUserid(QChar typed)
{
    return typed == QChar('@');
}

bool isDigitKey(QChar c)
{
    return c >= QChar('0') && c <= QChar('9');
}

bool isMoneyKey(QChar c)
{
    return isDigitKey(c) || c == QChar('.');
}

QString imageLocOnLeave(const QString& text)
{
    QString t = text.trimmed();
    // An empty location stays empty; otherwise exactly one "/" ends it.
    if (!t.isEmpty() && !t.endsWith(QChar('/')))
        t += QChar('/');
    return t;
}

QString auctionDirOnLeave(const QString& text)
{
    // Trimmed first as well: a stray blank would otherwise end up before the "/".
    QString t = text.trimmed();
    if (t.startsWith(QChar('/')) || t.startsWith(QChar('\\')))
        t.remove(0, 1);
    if (t.endsWith(QChar('\\')))
        t.chop(1);
    if (!t.isEmpty() && !t.endsWith(QChar('/')))
        t += QChar('/');
    return t.trimmed();
}

namespace {

// The whole number of a day-count field, or nullopt when it holds none. Digits only are
// typed, but pasted text may hold anything; a sign is accepted so that "-3" reads as -3.
std::optional<qint64> wholeOf(const QString& text)
{
    // The pattern allows surrounding blanks and one optional sign; any other character means no
    // number.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2);
    // Beyond 9 digits the exact value does not matter: every caller clamps.
    while (digits.size() > 1 && digits.startsWith(QChar('0')))
        digits.remove(0, 1);
    // For example, "-0007" gives digits "7" and returns -7, while ten or more digits read as
    // 999999999.
    const qint64 v = digits.size() > 9 ? 999999999LL : digits.toLongLong();
    return m.captured(1) == QLatin1String("-") ? -v : v;
}

} // namespace

QString honestyDaysOnLeave(const QString& text)
{
    const auto v = wholeOf(text);
    if (!v || *v < 0)
        return QStringLiteral("0");
    if (*v > 30)
        return QStringLiteral("30");
    // An in-range value is returned as typed, blanks included; only out-of-range or unreadable
    // text is replaced.
    return text;
}

QString pastDaysOnLeave(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("1");
    return text;
}

QString honestyDaysStored(const QString& text)
{
    // The dereference holds because `honestyDaysOnLeave` returns either "0", "30" or text that
    // `wholeOf` has already read.
    return QString::number(*wholeOf(honestyDaysOnLeave(text)));
}

QString pastDaysStored(const QString& text)
{
    // Its reader takes a 16-bit number; anything else would stop the report.
    const auto v = wholeOf(pastDaysOnLeave(text));
    // Unreadable or negative text stores 1, and values above 32767 store 32767.
    if (!v || *v < 0)
        return QStringLiteral("1");
    return QString::number(std::min<qint64>(*v, 32767));
}

QString moneyWhenEmptied(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString moneyOnLeave(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = re.match(text);
    // Text that is not a plain decimal, or a lone ".", is returned unchanged.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return text;
    // Decimal rounding on the digits, half away from zero, so 0.125 gives 0.13 and no
    // binary fraction creeps in.
    QString whole = m.captured(1);
    QString frac = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QChar('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Only the third decimal decides the rounding: "2.345" rounds up to 2.35, while "2.3449" gives
    // 2.34.
    const bool roundUp = frac.size() > 2 && frac.at(2) >= QChar('5');
    frac = frac.left(2).leftJustified(2, QChar('0'));
    QString digits = whole + frac;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        // The carry runs from the right, so "9.995" gives the digits 999, which become 000 with a
        // leading 1, yielding 10.00.
        for (; i >= 0; --i) {
            if (digits[i] == QChar('9')) {
                digits[i] = QChar('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QChar('1'));
    }
    // The digits always end with two decimals, so the point goes before the last two; ".5" comes
    // out as "0.50".
    return digits.left(digits.size() - 2) + QChar('.') + digits.right(2);
}

QString hostDirHelpText()
{
    return QStringLiteral(
               "This field contains the location of the directory you place your files on your ISP "
               "in relationship to the login directory. ")
           + QStringLiteral(
               "Once GW logs onto your FTP Server, it will do a change directory into the directory "
               "you specify in this field. ")
           + QStringLiteral(
               "If you are in the directory you want to store your images when you first logon to "
               "your FTP site, then you need put nothing in this field. ")
           + QStringLiteral(
               "If you change into a directory when you logon to your FTP site, then you should put "
               "that directory or directories here. ")
           + QStringLiteral(
               "This should not contain a full path including www.etc... It should only contain the "
               "subdirectories in relationship to the root logon directory. ")
           + QStringLiteral("\r\n\r\nYou can find some example scenarios in the User's Guide.");
}

QString webRootHelpText()
{
    return QStringLiteral("This field is used to create the automatic links to your images in your ad listing. ")
           + QStringLiteral("GW takes the name of your image files, and tacks it onto the end of this setting to create ")
           + QStringLiteral("the link.  Therefore, this field should contain everything that a link to your graphic ")
           + QStringLiteral("should contain except the actual filename at the end. ") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("For example, if you normally put ")
           + QStringLiteral("http://www.myisp.example/~myname/auction/camera1.jpg") + QStringLiteral(" into ")
           + QStringLiteral("the Image URL box on the eBay start auction screen, then you would place ")
           + QStringLiteral("http://www.myisp.example/~myname/auction/")
           + QStringLiteral(" into this field.  ") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("You can find some example scenarios in the User's Guide.");
}

QString pageLocationsAddress(const QString& homePage)
{
    // The home page is expected to end with its separator, since the page name is appended
    // directly.
    return homePage + QStringLiteral("URLSetup.htm");
}

QString connectSuccessText(const QString& host)
{
    return QStringLiteral("The attempt to connect to ") + host + QStringLiteral(" was successful.");
}

} // namespace gw::options
