/*
 * Writes the values read from an item page or a sellers list into the Items table, with each
 * call's updates inside one Transaction that rolls back if anything throws. applyItemPage picks
 * records by item number or by the shown record's ID and runs at most two UPDATEs.
 * applySellersList loads every ID per item number once, then runs prepared per-ID updates chosen
 * by the row's sold mark. The check time is cut to whole seconds before storing.
 */
#include "StatusUpdate.h"

#include "ItemDatabase.h"
#include "DbSupport.h"
#include "RecordSet.h"

#include <QHash>

#include <cstdio>
#include <QVariant>

namespace gw::market {

namespace {

// Commits on success; rolls back when an exception leaves the scope.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db) { db_.beginTrans(); }
    ~Transaction()
    {
        // Rollback errors are swallowed because an exception leaving a destructor during unwinding
        // ends the program.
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
        // Set only after commitTrans returns, so a commit that throws is still rolled back by the
        // destructor.
        done_ = true;
    }

private:
    Database& db_;
    bool done_ = false;
};

QDateTime toSeconds(const QDateTime& t)
{
    QDateTime s = t;
    // Drops the milliseconds: 10:15:00.750 becomes 10:15:00.
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

// The stored form of a date-time ("yyyy-MM-ddTHH:mm:ss"), made without a format parser.
QVariant storedDate(const QDateTime& t)
{
    if (!t.isValid())
        return QVariant();
    const QDate d = t.date();
    const QTime c = t.time();
    // Years outside four digits go through toStorage instead, since %04d cannot hold them to the
    // fixed width.
    if (d.year() < 0 || d.year() > 9999)
        return toStorage(ColumnType::Date, t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(), c.hour(), c.minute(),
                  c.second());
    return QString::fromLatin1(buf);
}

} // namespace

int applyItemPage(Database& db, const ItemPageRead& read, const QDateTime& now,
                  std::optional<qint64> currentId)
{
    const QString number = read.itemNumber.trimmed();
    QString where;
    QVariant key;
    // The trimmed item number is preferred. The shown record's ID is used only when the number is
    // empty, and with neither no transaction is opened.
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
    // Uses the same key, so the sale price reaches the same records; the returned count is that of
    // the first update only.
    if (read.invalid || read.closed)
        db.execute(QStringLiteral("UPDATE Items SET SalePrice = ?") + where, {amount, key});
    t.commit();
    return changed;
}

int applySellersList(Database& db, const std::vector<SellerRow>& rows, const QDateTime& now)
{
    using dbsupport::Statement;
    const QString source = QStringLiteral("DAO.Database");
    sqlite3* h = db.handle();
    Transaction t(db);
    // One pass over the table finds every record of every item number; the updates then go
    // by key through two prepared statements instead of searching the table once per row.
    QHash<QString, QList<qint64>> byNumber;
    {
        // Records with an empty item number are left out, and several records sharing a number are
        // each updated. The block ends the select before any update runs.
        Statement all(h, QStringLiteral("SELECT ID, EbayID FROM Items"), source);
        while (all.step()) {
            const QString n = all.column(1).toString();
            if (!n.isEmpty())
                byNumber[n].append(all.column(0).toLongLong());
        }
    }
    Statement sold(h,
                   QStringLiteral("UPDATE Items SET SalePrice = ?2, LastPrice = ?2, LastChecked = ?3, "
                                  "DateAuctionStarted = ?4, DateAuctionEnds = ?5 WHERE ID = ?6"),
                   source);
    Statement open(h,
                   QStringLiteral("UPDATE Items SET LastPrice = ?2, LastChecked = ?3, DateAuctionStarted = ?4, "
                                  "DateAuctionEnds = ?5 WHERE ID = ?6"),
                   source);
    // The buyer's address is written only where it changes: the column is indexed for the
    // find window, and re-indexing every sold row on every report would cost more than the rest.
    Statement buyer(h, QStringLiteral("UPDATE Items SET BuyerEmail = ?1 WHERE ID = ?2 AND BuyerEmail IS NOT ?1"), source);
    const QVariant checked = storedDate(toSeconds(now));
    int changed = 0;
    for (const SellerRow& row : rows) {
        // Stops at the first row without an item number, matching readRow's return when the item
        // link is missing; rows whose number has no record are skipped.
        if (row.itemNumber.trimmed().isEmpty())
            break;
        const auto ids = byNumber.constFind(row.itemNumber);
        if (ids == byNumber.constEnd())
            continue;
        Statement& st = row.sold ? sold : open;
        const QVariant amount = toStorage(ColumnType::Money, QVariant::fromValue(row.amount));
        const QVariant start = storedDate(row.start);
        const QVariant end = storedDate(row.end);
        for (const qint64 id : *ids) {
            if (row.sold) {
                sqlite3_reset(buyer.get());
                // ?1 serves both as the new value and in IS NOT. IS NOT treats NULL as a
                // comparable value, so a NULL address is replaced and an equal one is left
                // unchanged.
                buyer.bind(1, toStorage(ColumnType::Text, row.bidder));
                buyer.bind(2, id);
                while (buyer.step()) {
                }
            }
            // A statement that has been stepped needs sqlite3_reset before it can run again with
            // the new bindings.
            sqlite3_reset(st.get());
            st.bind(2, amount);
            st.bind(3, checked);
            st.bind(4, start);
            st.bind(5, end);
            st.bind(6, id);
            while (st.step()) {
            }
            // Counts only the price update; changes to the buyer address are not added.
            changed += sqlite3_changes(h);
        }
    }
    t.commit();
    return changed;
}

} // namespace gw::market
