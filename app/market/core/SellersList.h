#pragma once
// Reading the marketplace's list of the seller's auctions: one row per item with its number,
// title, high bidder, amount, start and end, and the "(*)" mark of a finished sale.

#include "Money.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace gw::market {

inline constexpr int MaxSellerRows = 5000;

struct SellerRow {
    QString itemNumber;
    QString title;
    QString bidder;
    Money amount;
    QDateTime start, end;
    bool sold = false; // "(*)" in the row from the title cell on
};

struct SellersListRead {
    enum class Status {
        Ok,
        NoList,      // the header marker is missing: not the list at all
        BadTime,     // a row's time text is no date-time
    };
    Status status = Status::Ok;
    int badRow = 0;  // 1-based row of a BadTime
    QString badText;
    std::vector<SellerRow> rows;
};

// Reads at most MaxSellerRows rows. Start times are taken as written; end times are moved
// from Pacific to local time with `biasMinutes`.
SellersListRead readSellersList(const QString& page, int biasMinutes);

} // namespace gw::market
