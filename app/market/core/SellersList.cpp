/*
 * Finds the header row ending in the High Bidder column, then reads one table row per line until a
 * line does not open a row, the row limit is reached or the page ends. Each line is walked by
 * readRow through its own PageCursor, cell by cell: item link, start, end, amount, title, bidder.
 * A row whose time cannot be read discards every row read so far; a row missing later cells is
 * kept with what it had.
 */
#include "SellersList.h"

#include "PageText.h"

namespace gw::market {

namespace {

const QString Header = QStringLiteral("High Bidder</th>");
const QString RowStart = QStringLiteral("<tr><td>");
// The marker used is the first of this list found anywhere in the rest of the line, not the one
// nearest the cursor.
const QString AmountMarkers[] = {QStringLiteral("AU $"), QStringLiteral("&pound;"), QStringLiteral("GBP"),
                                 QStringLiteral("$")};

// Past the next "<td" and the ">" that closes it; false at the end of the line.
bool nextCell(PageCursor& c)
{
    return c.skipPast(QStringLiteral("<td")) && c.skipPast(QStringLiteral(">"));
}

std::optional<QDateTime> rowTime(QString text)
{
    // Strips the zone word, so "Mar-05-00 14:22:11 PST" reaches the date reader as a bare
    // date-time.
    text.remove(QStringLiteral("PST"));
    return readPageDate(text);
}

enum class RowResult { Ok, BadTime };

RowResult readRow(const QString& line, SellerRow& row, int bias, QString& bad)
{
    PageCursor c(line);
    if (c.skipPast(QStringLiteral("\">")))
        row.itemNumber = c.upTo(QStringLiteral("<"));
    else
        return RowResult::Ok; // no item number: the update list ends here

    if (!nextCell(c))
        return RowResult::Ok;
    const QString startText = c.upTo(QStringLiteral("</td>"));
    const auto start = rowTime(startText);
    if (!start) {
        bad = startText;
        return RowResult::BadTime;
    }
    row.start = *start;
    c.skipPast(QStringLiteral("</td>"));

    // A start with no end cell after it is a bad time with empty text, while a missing start cell
    // ends the row as Ok.
    if (!nextCell(c)) {
        bad = QString();
        return RowResult::BadTime;
    }
    const QString endText = c.upTo(QStringLiteral("<"));
    const auto end = rowTime(endText);
    if (!end) {
        bad = endText;
        return RowResult::BadTime;
    }
    row.end = shiftFromPacific(*end, bias);

    if (!nextCell(c))
        return RowResult::Ok;
    if (c.startsWith(QStringLiteral("<b>")))
        c.advance(3);
    for (const QString& marker : AmountMarkers) {
        if (c.find(marker) >= 0) {
            c.skipPast(marker);
            row.amount = readAmount(c.upTo(QStringLiteral("<")));
            break;
        }
    }

    if (!nextCell(c))
        return RowResult::Ok;
    row.title = c.upTo(QStringLiteral("<"));
    row.sold = c.find(QStringLiteral("(*)")) >= 0;

    if (!nextCell(c))
        return RowResult::Ok;
    if (c.startsWith(QStringLiteral("No Bids"))) {
        row.bidder = QStringLiteral("No Bids");
    } else {
        QString bidder;
        // take stops at the first tag after the name; if that tag is a link that does not begin
        // with HTTP and a mailto: follows, the address up to the closing quote replaces the shown
        // name.
        if (c.take(QStringLiteral("<"), bidder)) {
            row.bidder = bidder.trimmed();
            if (c.startsWith(QStringLiteral("<A HREF="), Qt::CaseInsensitive) &&
                !c.startsWith(QStringLiteral("<A HREF=\"HTTP"), Qt::CaseInsensitive) &&
                c.skipPast(QStringLiteral("mailto:"))) {
                row.bidder = c.upTo(QStringLiteral("\">"));
            }
        } else {
            row.bidder = c.rest().trimmed();
        }
    }
    // When one more cell follows, its text after the next ">" replaces whatever bidder was found
    // above.
    if (c.skipPast(QStringLiteral("<td>")) && c.skipPast(QStringLiteral(">")))
        row.bidder = c.upTo(QStringLiteral("<"));
    return RowResult::Ok;
}

} // namespace

SellersListRead readSellersList(const QString& page, int biasMinutes)
{
    SellersListRead r;
    PageCursor c(page);
    if (!c.skipPast(Header) || !c.skipPast(QStringLiteral("</tr>"))) {
        r.status = SellersListRead::Status::NoList;
        return r;
    }
    // The line end after the header row.
    if (c.startsWith(QStringLiteral("\r")))
        c.advance(1);
    // CR and LF are each stepped over only when present, so CR LF, a bare LF or no line end all
    // leave the cursor at the first row.
    if (c.startsWith(QStringLiteral("\n")))
        c.advance(1);

    // n counts the lines tried, which gives the 1-based badRow.
    for (int n = 1; n <= MaxSellerRows && !c.atEnd(); ++n) {
        const qsizetype lf = c.find(QStringLiteral("\n"));
        const qsizetype start = c.position();
        const QString line = lf < 0 ? c.rest() : page.mid(start, lf + 1 - start);
        c.setPosition(lf < 0 ? page.size() : lf + 1);
        if (!line.startsWith(RowStart))
            break;
        SellerRow row;
        QString bad;
        if (readRow(line, row, biasMinutes, bad) == RowResult::BadTime) {
            r.status = SellersListRead::Status::BadTime;
            r.badRow = n;
            r.badText = bad;
            // Emptied so that a list with a bad time leaves nothing to store.
            r.rows.clear();
            return r;
        }
        r.rows.push_back(std::move(row));
    }
    return r;
}

} // namespace gw::market
