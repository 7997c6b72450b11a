#pragma once
// The seller's to-do lists, read from the item fields:
//   Contact   ended with a buyer e-mail, no note sent to the buyer, not paid;
//   Payment   the winning-bidder note sent at least N days ago, a sale, no payment;
//   Ship      paid, not shipped;
//   Feedback  shipped, feedback not left;
//   Relist    ended without a sale (no price, or below the reserve), still marked active.
// "Ended" means the end date has passed; a sale is a price above 0 that meets the reserve.
// Unchecking "Item Active?" takes an unsold item off the relist list.

#include "ItemDatabase.h"
#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>
#include <vector>

namespace gw {

enum class TodoList { Contact = 0, Payment, Ship, Feedback, Relist };
inline constexpr int TodoListCount = 5;

struct TodoRow {
    qint64 id = 0;
    QString ebayId;
    QString title;       // ShortDescription
    QString buyer;       // BuyerEmail
    QDate since;         // the day the list waits from (end, note, payment, shipping)
    int days = 0;        // whole calendar days from `since` to today
    Money salePrice;
};

struct DashboardLists {
    std::array<std::vector<TodoRow>, TodoListCount> lists;
    int paymentDays = 0;
    const std::vector<TodoRow>& operator[](TodoList l) const { return lists[std::size_t(l)]; }
    int total() const;
};

// The heading of a list ("Paid, not shipped"); the payment list names its day count.
QString todoCaption(TodoList list, int paymentDays);

// The statement of a list (parameters :now and :cutoff), for the query-plan check.
QString todoListSql(TodoList list);

// Reads the five lists, oldest first in each. `now` is the clock (tests pass their own).
// Throws DbException.
DashboardLists loadDashboard(Database& db, const QDateTime& now, int paymentDays);

// The payment day count from the settings (a negative or unreadable value gives the default).
int paymentDaysSetting();
void storePaymentDays(int days);

} // namespace gw
