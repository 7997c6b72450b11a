#pragma once
// Reading the marketplace's page of one item: closed or running, the item number, category,
// current amount, bid count, start and end (moved to local time) and the high bidder.

#include "Money.h"

#include <QDateTime>
#include <QString>

namespace gw::market {

enum class ReadStatus {
    Ok,
    TypeMismatch, // a value could not be read, or a marker is missing: nothing may be stored
    Overflow,     // a bid count beyond a 16-bit number
};

struct ItemPageRead {
    ReadStatus status = ReadStatus::Ok;
    QString remaining; // where reading stopped (for the message)
    bool closed = false;
    bool invalid = false; // the item does not exist (any longer)
    QString itemNumber;
    QString title;
    QString category;
    Money amount;
    int bids = 0;
    QDateTime start, end;
    QString bidder;
};

// `boxItemNumber` is the item number the record shows (trimmed); it names the item of an
// invalid page. `biasMinutes` is the local time-zone bias.
ItemPageRead readItemPage(const QString& page, const QString& boxItemNumber, int biasMinutes);

} // namespace gw::market
