/*
 * Describes the after-sale fields of an item, loads them as display texts and saves the user's
 * edits back to its Items row. endAuctionFields is the single table of window index, column,
 * label, length limit and kind, and the lookups search it. loadEndFields reads every field as
 * unchanged text, and the caller sets the changed flags. saveEndFields then tidies the texts,
 * nulls emptied dates one statement at a time, and writes the other changed fields and
 * FeedbackComplete in a single UPDATE. Database errors come back as SaveFailure values rather than
 * exceptions.
 */
#include "EndAuction.h"

#include "BuyerNotes.h"
#include "DateValue.h"
#include "ItemDatabase.h"
#include "RecordSet.h"

#include "core/Prompt.h"

#include <QStringList>

namespace gw {

namespace {

using K = EndFieldKind;

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// Keeps the database's number, source and description, so message() can pick between the
// incorrect-value text and the standard error text.
SaveFailure failureOf(const DbException& e)
{
    return SaveFailure{e.error().number, e.error().source, e.error().description};
}

} // namespace

const std::vector<EndField>& endAuctionFields()
{
    // Built once on first use. Indexes are not contiguous, and TransNotes has index 0.
    static const std::vector<EndField> fields = {
        {11, "SalePrice", "Sell Price:", 0, K::Amount},
        {14, "DateBuyerContacted", "Date Contacted:", 0, K::Date},
        {15, "DateBuyerResponded", "Date Responded:", 0, K::Date},
        {25, "DatePaymentRecd", "Payment Rec'd:", 0, K::Date},
        {26, "DatePaymentClrd", "Payment Clr'd:", 0, K::Date},
        {27, "DateItemShipped", "Item Shipped:", 0, K::Date},
        {28, "ShippingCost", "Shipping Cost:", 0, K::Amount},
        {29, "InsuranceCost", "Insurance Cost:", 0, K::Amount},
        {1, "TrackingNumber", "Tracking Number:", 50, K::Text},
        {0, "TransNotes", "Notes:", 0, K::Memo},
        {16, "BuyerEmail", "Buyer's Email:", 80, K::Text},
        {17, "BuyerName", "Buyer's Name:", 50, K::Text},
        {18, "BuyerStreet1", "Address:", 50, K::Text},
        {19, "BuyerStreet2", "", 50, K::Text},
        {20, "BuyerStreet3", "", 50, K::Text},
        {21, "BuyerCity", "City:", 50, K::Text},
        {22, "BuyerState", "State:", 2, K::Text},
        {23, "BuyerZip", "Zip:", 10, K::Text},
        {24, "BuyerPhone", "Phone:", 14, K::Text},
    };
    return fields;
}

// A linear search that returns null for an index not in the table. Every entry of DateIndexes is
// in the table, which saveEndFields relies on.
const EndField* endField(int index)
{
    for (const EndField& f : endAuctionFields())
        if (f.index == index)
            return &f;
    return nullptr;
}

// Column names match regardless of case.
const EndField* endFieldByColumn(const QString& column)
{
    for (const EndField& f : endAuctionFields())
        if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

std::optional<EndFields> loadEndFields(Database& db, qint64 itemId)
{
    // The ID is bound as a parameter. No row gives nullopt.
    auto rs = db.openRecordSet(QStringLiteral("SELECT * FROM Items WHERE ID = ?"), {itemId});
    if (!rs || rs->isEmpty())
        return std::nullopt;
    rs->moveFirst();
    EndFields out;
    for (const EndField& f : endAuctionFields()) {
        const QVariant v = rs->value(QLatin1String(f.column));
        QString text;
        // Null becomes empty, Money becomes currency text, a date-time becomes date text, and
        // anything else uses its string form.
        if (!v.isValid() || v.isNull())
            text.clear();
        else if (v.userType() == qMetaTypeId<Money>())
            text = currencyText(v.value<Money>());
        else if (v.typeId() == QMetaType::QDateTime)
            text = dateText(v.toDateTime());
        else
            text = v.toString();
        // Every field starts unchanged.
        out[f.index] = EndFieldState{text, false};
    }
    return out;
}

// False when the item does not exist.
bool loadFeedbackComplete(Database& db, qint64 itemId)
{
    auto rs = db.openRecordSet(QStringLiteral("SELECT * FROM Items WHERE ID = ?"), {itemId});
    if (!rs || rs->isEmpty())
        return false;
    rs->moveFirst();
    return rs->value(QStringLiteral("FeedbackComplete")).toBool();
}

// Only changed dates that fail to parse are cleared; unchanged bad text is left alone. Changed
// amounts that cannot be read become "0.00". Then any empty amount, changed or not, becomes "0"
// and is marked changed, so an item loaded with an empty ShippingCost stores zero on its next
// save.
void tidyEndFields(EndFields& fields)
{
    for (int i : DateIndexes) {
        EndFieldState& f = fields[i];
        if (f.changed && !f.text.isEmpty() && !parseDateText(f.text))
            f.text.clear();
    }
    for (int i : AmountIndexes) {
        EndFieldState& f = fields[i];
        if (f.changed && !f.text.isEmpty() && !fieldAmount(f.text))
            f.text = QStringLiteral("0.00");
        if (f.text.isEmpty()) {
            f.text = QStringLiteral("0");
            f.changed = true;
        }
    }
}

QString SaveFailure::message() const
{
    return incorrectValue() ? QString::fromLatin1(IncorrectValueText)
                            : standardErrorText(number, source, description);
}

SaveResult saveEndFields(Database& db, qint64 itemId, EndFields& fields, std::optional<bool> feedbackComplete)
{
    SaveResult result;
    tidyEndFields(fields);

    // Emptied dates are stored as null one by one; the first failure leaves the rest as they are.
    std::vector<int> nulls;
    // The emptied dates' flags are cleared here, so the combined UPDATE below does not also write
    // them as empty text.
    for (int i : DateIndexes) {
        EndFieldState& f = fields[i];
        if (f.changed && f.text.isEmpty()) {
            f.changed = false;
            nulls.push_back(i);
        }
    }
    for (int i : nulls) {
        try {
            // The column name comes from the field table, not from user text.
            const int n = db.execute(QStringLiteral("UPDATE Items SET %1 = NULL WHERE ID = ?")
                                         .arg(QLatin1String(endField(i)->column)),
                                     {itemId});
            // Zero rows updated is reported as the no-current-record error.
            if (n == 0)
                throw DbException(DbError{dberr::NoCurrentRecord, QStringLiteral("DAO.Recordset"),
                                          QStringLiteral("No current record."), DbErrorKind::Other});
        } catch (const DbException& e) {
            result.failures.push_back(failureOf(e));
            break;
        }
    }

    QStringList sets;
    QVariantList params;
    for (const EndField& f : endAuctionFields()) {
        const EndFieldState& s = fields[f.index];
        if (!s.changed)
            continue;
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(f.column));
        // Amounts that parse are stored as Money, and everything else is stored as its text.
        params << (f.kind == K::Amount && fieldAmount(s.text) ? QVariant::fromValue(*fieldAmount(s.text))
                                                              : QVariant(s.text));
    }
    if (feedbackComplete) {
        sets << QStringLiteral("FeedbackComplete = ?");
        params << QVariant(*feedbackComplete);
    }
    // With nothing changed and no feedback flag, no statement runs and the result is ok.
    if (sets.isEmpty())
        return result;
    params << itemId;
    try {
        const int n = db.execute(QStringLiteral("UPDATE Items SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
                                 params);
        if (n == 0)
            throw DbException(DbError{dberr::NoCurrentRecord, QStringLiteral("DAO.Recordset"),
                                      QStringLiteral("No current record."), DbErrorKind::Other});
        // Flags are cleared only on success. After a failure they stay set, so the next save
        // writes the fields again.
        for (auto& entry : fields)
            entry.second.changed = false;
    } catch (const DbException& e) {
        result.failures.push_back(failureOf(e));
    }
    return result;
}

// For example, "" becomes "0" and then "$0.00", while "abc" stays as typed.
QString amountShownText(const QString& text)
{
    const QString t = text.isEmpty() ? QStringLiteral("0") : text;
    if (const auto m = fieldAmount(t))
        return currencyText(*m);
    return t;
}

bool amountKeyAccepted(QChar c)
{
    // Only ASCII digits, '.', '$' and backspace are accepted, so '-', ',' and non-ASCII digits are
    // refused.
    return c.isDigit() ? c.unicode() < 128 : (c == u'.' || c == u'$' || c == u'\b');
}

bool buyerCommandsEnabled(const QString& buyerEmail)
{
    return !blank(buyerEmail);
}

} // namespace gw
