#include "StatusUpdate.h"

#include "ItemDatabase.h"
#include "RecordSet.h"

#include <QHash>
#include <QVariant>

namespace gw::market {

namespace {

// Commits on success; rolls back when an exception leaves the scope.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.beginTrans(); }
    ~Transaction()
    {
        if (!done_) {
            try {
                db_.rollback();
            } catch (const DbException&) {
            }
        }
    }
    void commit()
    {
        db_.commitTrans();
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

QDateTime toSeconds(const QDateTime& t)
{
    QDateTime s = t;
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

} // namespace

int applyItemPage(Database& db, const ItemPageRead& read, const QDateTime& now,
                  std::optional<qint64> currentId)
{
    const QString number = read.itemNumber.trimmed();
    QString where;
    QVariant key;
    if (!number.isEmpty()) {
        where = QStringLiteral(" WHERE EbayID = ?");
        key = number;
    } else if (currentId) {
        where = QStringLiteral(" WHERE ID = ?");
        key = *currentId;
    } else {
        return 0;
    }
    const QVariant amount = QVariant::fromValue(read.amount);
    Transaction t(db);
    const int changed = db.execute(
        QStringLiteral("UPDATE Items SET LastPrice = ?, LastChecked = ?, DateAuctionEnds = ?, "
                       "DateAuctionStarted = ?, Category = ?") + where,
        {amount, toSeconds(now), read.end, read.start, read.category, key});
    if (read.invalid || read.closed)
        db.execute(QStringLiteral("UPDATE Items SET SalePrice = ?") + where, {amount, key});
    t.commit();
    return changed;
}

int applySellersList(Database& db, const std::vector<SellerRow>& rows, const QDateTime& now)
{
    Transaction t(db);
    // One pass over the table finds every record of every item number; the updates then go
    // by key instead of searching the table once per row.
    QHash<QString, QList<qint64>> byNumber;
    {
        const auto rs = db.openRecordSet(QStringLiteral("SELECT ID, EbayID FROM Items"));
        for (rs->moveFirst(); rs->hasCurrent(); rs->moveNext()) {
            const QString n = rs->value(QStringLiteral("EbayID")).toString();
            if (!n.isEmpty())
                byNumber[n].append(rs->value(QStringLiteral("ID")).toLongLong());
        }
    }
    const QVariant checked = toSeconds(now);
    int changed = 0;
    for (const SellerRow& row : rows) {
        if (row.itemNumber.trimmed().isEmpty())
            break;
        const auto ids = byNumber.constFind(row.itemNumber);
        if (ids == byNumber.constEnd())
            continue;
        const QVariant amount = QVariant::fromValue(row.amount);
        for (const qint64 id : *ids) {
            if (row.sold) {
                changed += db.execute(QStringLiteral("UPDATE Items SET BuyerEmail = ?, SalePrice = ?, LastPrice = ?, "
                                                     "LastChecked = ?, DateAuctionStarted = ?, DateAuctionEnds = ? "
                                                     "WHERE ID = ?"),
                                      {row.bidder, amount, amount, checked, row.start, row.end, id});
            } else {
                changed += db.execute(QStringLiteral("UPDATE Items SET LastPrice = ?, LastChecked = ?, "
                                                     "DateAuctionStarted = ?, DateAuctionEnds = ? WHERE ID = ?"),
                                      {amount, checked, row.start, row.end, id});
            }
        }
    }
    t.commit();
    return changed;
}

} // namespace gw::market
