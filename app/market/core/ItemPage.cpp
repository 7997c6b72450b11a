/*
 * Reads one item page by walking a cursor from marker to marker in page order: the title line, the
 * category link, the amount cell, the bid count, the start and end rows, then the high bidder.
 * readItemPage first settles the closed and invalid cases by searching the whole page, and only a
 * page that is not invalid goes through the walk. Walk writes into the caller's ItemPageRead, so a
 * missing marker records the status and the unread rest there, then unwinds by throwing Stop.
 * Fields filled before a failure stay in the result, but its status says not to store them.
 */
#include "ItemPage.h"

#include "PageText.h"

namespace gw::market {

namespace {

const QString Closed = QStringLiteral("Bidding is closed for this item");
const QString InvalidTitle = QStringLiteral("<TITLE>eBay - Invalid");
const QString NoLonger = QStringLiteral("or no longer in our database");
const QString ItemTitle = QStringLiteral("<TITLE>eBay item ");
const QString AmountCell = QStringLiteral("<td width=\"36%\"");
const QString CurrencyMarkers[] = {QStringLiteral("%\"><b>AU $"), QStringLiteral("%\"><b>&pound;"),
                                   QStringLiteral("%\"><b>GBP"), QStringLiteral("%\"><b>$")};

// Thrown only by Walk::fail and caught only in readItemPage; it carries nothing because the status
// and the place are already in the result.
struct Stop {};

// The marker walk: a missing marker ends reading as a type mismatch at the current place.
class Walk {
public:
    Walk(const QString& page, ItemPageRead& out) : c(page), out_(out) {}

    void past(const QString& marker)
    {
        if (!c.skipPast(marker))
            fail();
    }
    void to(const QString& marker)
    {
        if (!c.skipTo(marker))
            fail();
    }
    QString until(const QString& stop)
    {
        QString s;
        if (!c.take(stop, s))
            fail();
        return s;
    }
    [[noreturn]] void fail(ReadStatus status = ReadStatus::TypeMismatch)
    {
        out_.status = status;
        out_.remaining = c.rest();
        throw Stop{};
    }

    // Past the cell's opening tags: to the first "<", then past the next ">".
    void intoCell()
    {
        to(QStringLiteral("<"));
        past(QStringLiteral(">"));
    }

    // The time text of a "Started"/"Ends" row, moved to local time.
    QDateTime time(const QString& label, int bias)
    {
        past(label);
        past(QStringLiteral("<td width=\"36%\">"));
        intoCell();
        // The text runs up to the next "P". An empty cell or an unreadable date leaves the zero
        // date, which is still shifted, so these rows never fail the walk.
        QString text = until(QStringLiteral("P"));
        QDateTime when = zeroDateTime();
        if (!text.isEmpty()) {
            const qsizetype comma = text.indexOf(QLatin1Char(','));
            if (comma >= 0)
                text.remove(comma, 1);
            if (const auto d = readPageDate(text))
                when = *d;
        }
        return shiftFromPacific(when, bias);
    }

    PageCursor c;

private:
    ItemPageRead& out_;
};

void readValid(Walk& w, ItemPageRead& r, int bias)
{
    w.past(ItemTitle);
    r.itemNumber = w.until(QStringLiteral(" "));
    w.past(QStringLiteral(" - "));
    r.title = w.until(QStringLiteral("<"));

    w.to(QStringLiteral("><a href"));
    // The cursor sits on the ">" that ends the element before the link; stepping over it makes the
    // next past(">") close the link's own opening tag, so the category is the link text.
    w.c.advance(1);
    w.past(QStringLiteral(">"));
    r.category = w.until(QStringLiteral("<"));

    w.to(AmountCell);
    bool found = false;
    for (const QString& marker : CurrencyMarkers) {
        if (w.c.find(marker) >= 0) {
            w.past(marker);
            found = true;
            break;
        }
    }
    if (!found)
        w.fail();
    // upTo neither moves the cursor nor fails; readAmount cuts at "<" and drops commas, so
    // "1,234.50<" reads as 1234.50.
    r.amount = readAmount(w.c.upTo(QStringLiteral("<")));

    w.past(QStringLiteral("# of bids</font></td>"));
    w.past(QStringLiteral("<td width=\"40%\"><b>"));
    w.intoCell();
    const qsizetype countAt = w.c.position();
    const QString bids = w.until(QStringLiteral("<")).trimmed();
    bool ok = false;
    const qlonglong count = bids.toLongLong(&ok);
    // Overflow is reported only when the text was a number outside -32768..32767; "12a" or an
    // empty cell is a type mismatch, reported from the start of the count.
    if (!ok || count < -32768 || count > 32767) {
        w.c.setPosition(countAt);
        w.fail(ok ? ReadStatus::Overflow : ReadStatus::TypeMismatch);
    }
    r.bids = int(count);

    r.start = w.time(QStringLiteral("Started"), bias);
    r.end = w.time(QStringLiteral("Ends"), bias);

    w.past(QStringLiteral("High bid"));
    w.past(QStringLiteral("<td width=\"89%\">"));
    w.intoCell();
    if (w.c.startsWith(QStringLiteral("<b>")))
        w.c.advance(3);
    if (w.c.startsWith(QStringLiteral("<a ")))
        w.past(QStringLiteral(">"));
    const QString bidder = w.until(QStringLiteral("<"));
    if (bidder == QLatin1String("click here for Dutch Auction bidders"))
        r.bidder = QString::number(r.bids) + QStringLiteral(" Dutch bids.");
    else if (bidder.isEmpty())
        r.bidder = QStringLiteral("No Bids");
    else
        r.bidder = bidder;
}

} // namespace

ItemPageRead readItemPage(const QString& page, const QString& boxItemNumber, int biasMinutes)
{
    ItemPageRead r;
    r.closed = page.contains(Closed);
    // A page is invalid when its title says so directly, or when the title names this item number
    // as invalid and the page also says the item is not in the database.
    const bool invalid = page.contains(InvalidTitle) ||
                         (page.contains(QStringLiteral("<TITLE>eBay '") + boxItemNumber + QStringLiteral("' - Invalid")) &&
                          page.contains(NoLonger));
    if (invalid) {
        r.invalid = true;
        r.itemNumber = boxItemNumber;
        r.amount = Money();
        r.start = r.end = QDateTime(zeroDateTime().date(), QTime(12, 0), Qt::UTC);
        r.bidder = QStringLiteral("No Bids");
        return r;
    }
    Walk w(page, r);
    try {
        readValid(w, r, biasMinutes);
    } catch (const Stop&) {
        // r carries the status and the place; its values are not to be stored
    }
    return r;
}

} // namespace gw::market
