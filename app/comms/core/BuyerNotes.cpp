/*
 * Builds the four buyer notes and the checks that gate them. checkNote tests a kind's own
 * preconditions and then the mail settings. composeNote fills the caption, recipients, subject and
 * a CR LF body from the buyer fields, the item and a NoteSettings snapshot. Amounts move between
 * text and Money through fieldAmount, which also reads a negative written in parentheses, and
 * currencyText, which writes dollars with thousands commas. noteDateColumn and the refusal helpers
 * tell the caller which column to date and which field or panel to show after a refusal.
 */
#include "BuyerNotes.h"

#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QLocale>

namespace gw {

namespace {

// Every line of a note body ends in CR LF.
const QString CRLF = QStringLiteral("\r\n");

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

QString line(const QString& text)
{
    return text + CRLF;
}

// A missing or unreadable amount counts as zero, so totals can still be added.
Money amountOrZero(const QString& text)
{
    return fieldAmount(text).value_or(Money());
}

QString itemLines(const NoteItem& item)
{
    return line(QStringLiteral("   Ebay ID: ") + item.ebayId)
        + line(QStringLiteral("   Description: ") + item.shortDescription);
}

// A blank line followed by the signature, or nothing when the signature is blank.
QString signatureTail(const NoteSettings& s)
{
    return blank(s.signature) ? QString() : CRLF + line(s.signature);
}

QString subjectFor(const NoteItem& item, const char* tail)
{
    return QStringLiteral("eBay Item: ") + item.ebayId + QLatin1String(tail);
}

QString winningBody(const NoteBuyerFields& f, const NoteItem& item, const NoteSettings& s)
{
    // For example, sale 10.00 and shipping 2.50 give a total of $12.50.
    const Money total = amountOrZero(f.salePrice) + amountOrZero(f.shippingCost);
    QString b = line(QStringLiteral("Congratulations ") + f.buyerEmail + QStringLiteral(", "));
    b += CRLF;
    b += line(QStringLiteral("You were the high bidder on my following Ebay Auction. "));
    b += CRLF;
    b += itemLines(item);
    b += line(QStringLiteral("   Your bid: ") + f.salePrice);
    b += line(QStringLiteral("   Shipping: ") + currencyText(amountOrZero(f.shippingCost)));
    b += line(QStringLiteral("   Total: ") + currencyText(total).trimmed());
    b += CRLF;
    const QString insurance = currencyText(amountOrZero(f.insuranceCost));
    // Comparing the formatted text means only an amount of exactly zero is left out. For example,
    // insurance 1.50 with a total of 12.50 prints "add an additional $1.50 for a total of $14.00".
    // The second figure has no thousands commas, because it uses toFixed and not currencyText.
    if (insurance != QLatin1String("$0.00")) {
        b += line(QStringLiteral("If you would like it insured, please add an additional ") + insurance
                  + QStringLiteral(" for a total of $") + (amountOrZero(f.insuranceCost) + total).toFixed(2)
                  + QStringLiteral("."));
        b += CRLF;
    }
    if (!blank(s.taxMsg))
        b += line(s.taxMsg) + CRLF;
    if (!blank(s.payMsg))
        b += line(s.payMsg) + CRLF;
    // Non-blank send addresses are printed on consecutive lines, with no blank line between them.
    for (const QString& a : s.sendAddress)
        if (!blank(a))
            b += line(a);
    if (!blank(s.closing))
        b += CRLF + line(s.closing);
    b += signatureTail(s);
    return b;
}

// Each non-blank line from e-mail to street 3 is indented on its own line. City, state and zip are
// joined on one last line that has no line end, for example "   Springfield, IL 62701".
// composeNote adds the line end after it.
QString addressBlock(const NoteBuyerFields& f)
{
    QString b;
    for (const QString* field : {&f.buyerEmail, &f.buyerName, &f.buyerStreet1, &f.buyerStreet2, &f.buyerStreet3})
        if (!blank(*field))
            b += line(QStringLiteral("   ") + *field);
    if (!blank(f.buyerCity))
        b += QStringLiteral("   ") + f.buyerCity;
    if (!blank(f.buyerState))
        b += QStringLiteral(", ") + f.buyerState;
    if (!blank(f.buyerZip))
        b += QStringLiteral(" ") + f.buyerZip;
    return b;
}

} // namespace

// DidntMakeReserve breaks out to the final return, so every path returns a text.
QString noteKindText(NoteKind kind)
{
    switch (kind) {
    case NoteKind::WinningConfirmation:
        return QStringLiteral("WinningConfirmation");
    case NoteKind::PaymentReceived:
        return QStringLiteral("PaymentReceived");
    case NoteKind::ItemShipped:
        return QStringLiteral("ItemShipped");
    case NoteKind::DidntMakeReserve:
        break;
    }
    return QStringLiteral("DidntMakeReserve");
}

// Matches the trimmed text against each kind's name, ignoring case, so " itemshipped " gives
// ItemShipped.
std::optional<NoteKind> parseNoteKind(const QString& text)
{
    for (NoteKind k : {NoteKind::WinningConfirmation, NoteKind::PaymentReceived, NoteKind::ItemShipped,
                       NoteKind::DidntMakeReserve})
        if (noteKindText(k).compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

// Payment and shipping each date their own column. The winning and reserve notes both date
// DateBuyerContacted.
QString noteDateColumn(NoteKind kind)
{
    switch (kind) {
    case NoteKind::PaymentReceived:
        return QStringLiteral("DatePaymentRecd");
    case NoteKind::ItemShipped:
        return QStringLiteral("DateItemShipped");
    case NoteKind::WinningConfirmation:
    case NoteKind::DidntMakeReserve:
        break;
    }
    return QStringLiteral("DateBuyerContacted");
}

// A snapshot taken at the call. recdMsg comes from the setting store through its key, and every
// other field comes from the program-wide values.
NoteSettings NoteSettings::current()
{
    const ProgramValues& v = values();
    NoteSettings s;
    s.remoteSMTPHost = v.RemoteSMTPHost;
    s.remoteSMTPPort = v.RemoteSMTPPort;
    s.defaultCC = v.DefaultCC;
    s.payMsg = v.PayMsg;
    s.sendAddress = {v.SendAddress0, v.SendAddress1, v.SendAddress2, v.SendAddress3};
    s.closing = v.Closing;
    s.signature = v.Signature;
    s.taxMsg = v.TaxMsg;
    s.recdMsg = readSetting(keys::RecdMsgForNote);
    return s;
}

QString noteRefusalText(NoteRefusal refusal)
{
    switch (refusal) {
    case NoteRefusal::None:
        return QString();
    case NoteRefusal::MissingEmail:
        return QStringLiteral("An email address is required before generating a note template. Please supply.");
    case NoteRefusal::BadSalePrice:
        return QStringLiteral("A non zero sale price is required before generating a note template. Please supply.");
    case NoteRefusal::MissingPaymentCleared:
        return QStringLiteral("The date payment cleared field must be filled in before shipping.");
    case NoteRefusal::MissingHost:
        return QStringLiteral("No Remote SMTP Host specified. Please provide in options panel under ISP Properties tab.");
    case NoteRefusal::MissingPort:
        break;
    }
    return QStringLiteral("No Remote SMTP Port specified. Please provide in options panel under ISP Properties tab.");
}

// None and the mail-setting refusals give an empty field name.
QString noteRefusalField(NoteRefusal refusal)
{
    switch (refusal) {
    case NoteRefusal::MissingEmail:
        return QStringLiteral("BuyerEmail");
    case NoteRefusal::BadSalePrice:
        return QStringLiteral("SalePrice");
    case NoteRefusal::MissingPaymentCleared:
        return QStringLiteral("DatePaymentClrd");
    default:
        return QString();
    }
}

bool refusalOpensOptions(NoteRefusal refusal)
{
    return refusal == NoteRefusal::MissingHost || refusal == NoteRefusal::MissingPort;
}

// A port of "0", even with spaces around it, counts as missing, just like a blank port.
NoteRefusal checkMailSettings(const QString& host, const QString& port)
{
    if (blank(host))
        return NoteRefusal::MissingHost;
    if (blank(port) || port.trimmed() == QLatin1String("0"))
        return NoteRefusal::MissingPort;
    return NoteRefusal::None;
}

// Only the winning note needs an e-mail and a sale price that reads as an amount. Only the shipped
// note needs a payment-cleared date. Every kind then checks the mail settings, and the first
// refusal found is returned.
NoteRefusal checkNote(NoteKind kind, const NoteBuyerFields& f, const NoteSettings& s)
{
    if (kind == NoteKind::WinningConfirmation) {
        if (blank(f.buyerEmail))
            return NoteRefusal::MissingEmail;
        if (!fieldAmount(f.salePrice))
            return NoteRefusal::BadSalePrice;
    }
    if (kind == NoteKind::ItemShipped && blank(f.datePaymentClrd))
        return NoteRefusal::MissingPaymentCleared;
    return checkMailSettings(s.remoteSMTPHost, s.remoteSMTPPort);
}

// Formats the absolute value and inserts commas from the right. Inserting at the higher positions
// first keeps the lower ones valid. For example, -1234.5 gives fixed "1234.50"; a comma goes in at
// 1, giving "1,234", and the result is "($1,234.50)".
QString currencyText(Money amount)
{
    const bool negative = amount.units() < 0;
    const QString fixed = Money::fromUnits(negative ? -amount.units() : amount.units()).toFixed(2);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString whole = fixed.left(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const QString text = QLatin1Char('$') + whole + fixed.mid(point);
    return negative ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

// Outer parentheses mark a negative, so "(3.00)" reads as -3.00. The inner text must still parse
// as Money, otherwise the result is nullopt.
std::optional<Money> fieldAmount(const QString& text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    const auto m = Money::parse(t);
    if (!m)
        return std::nullopt;
    return negative ? Money() - *m : *m;
}

// Each amount is rewritten as currency, and unreadable or empty text becomes "$0.00".
void showAmounts(NoteBuyerFields& f)
{
    for (QString* field : {&f.salePrice, &f.shippingCost, &f.insuranceCost})
        *field = currencyText(amountOrZero(*field));
}

// To and cc are copied as they stand. Only the winning note sets modal to false; the others keep
// the default.
ComposedNote composeNote(NoteKind kind, const NoteBuyerFields& f, const NoteItem& item, const NoteSettings& s)
{
    ComposedNote n;
    n.kind = kind;
    n.to = f.buyerEmail;
    n.cc = s.defaultCC;
    switch (kind) {
    case NoteKind::WinningConfirmation:
        n.caption = QStringLiteral("High Bidder Notification");
        n.subject = subjectFor(item, " - Confirmation of winning bid.");
        n.body = winningBody(f, item, s);
        n.modal = false;
        break;
    case NoteKind::PaymentReceived:
        n.caption = QStringLiteral("Payment Received Notification");
        n.subject = subjectFor(item, " - Payment Received for eBay Auction Item.");
        // The received-payment message line is always added, even when it is blank.
        n.body = line(QStringLiteral("Payment has been received for the following item: ")) + CRLF + itemLines(item)
            + CRLF + line(s.recdMsg) + signatureTail(s);
        break;
    case NoteKind::ItemShipped:
        n.caption = QStringLiteral("Item Shipped Notification");
        n.subject = subjectFor(item, " - Item shipped for eBay Auction.");
        n.body = line(QStringLiteral("The following item: ")) + CRLF + itemLines(item) + CRLF
            + line(QStringLiteral("has been shipped to...")) + CRLF + addressBlock(f) + CRLF
            + line(QStringLiteral("you should receive it shortly.")) + CRLF + line(QStringLiteral("Thanks again!"))
            + signatureTail(s);
        break;
    case NoteKind::DidntMakeReserve:
        n.caption = QStringLiteral("Didn't Make Reserve Notification");
        n.subject = subjectFor(item, " - Failed to make reserve.");
        n.body = line(QStringLiteral("Dear ") + f.buyerEmail + QStringLiteral(",")) + CRLF
            + line(QStringLiteral("You were high bidder on the following item: ")) + CRLF + itemLines(item) + CRLF
            + line(QStringLiteral("but it failed to reach the reserve price. ")) + CRLF
            + line(QStringLiteral("I'm very sorry, but I cannot sell the item below my reserve price.")) + CRLF
            + signatureTail(s);
        break;
    }
    return n;
}

} // namespace gw
