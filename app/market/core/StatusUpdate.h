#pragma once
// Writing what the status pages said into the item records. Every value is bound, and each
// page's changes are one transaction: a failure leaves every record as it was.

#include "ItemPage.h"
#include "SellersList.h"

#include <QDateTime>

#include <optional>

namespace gw {
class Database;
}

namespace gw::market {

// The item page's values for the record(s) with its item number, and the sale price when the
// auction is closed or the item invalid. An empty item number never matches by number: then
// only `currentId` (the record shown) is updated, or nothing when there is none.
// Returns the number of records changed. Throws DbException (after rolling back).
int applyItemPage(Database& db, const ItemPageRead& read, const QDateTime& now,
                  std::optional<qint64> currentId);

// Every row in order, up to the first without an item number: amounts, check time and dates,
// and for rows marked "(*)" the bidder and sale price. Returns the records changed.
int applySellersList(Database& db, const std::vector<SellerRow>& rows, const QDateTime& now);

} // namespace gw::market
