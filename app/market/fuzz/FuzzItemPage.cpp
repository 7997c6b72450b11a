// Any bytes as an item page: reading never crashes, and a page read as valid carries no
// value from beyond the markers (an unreadable page has no values at all to store).

#include "ItemPage.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int bias = (int(data[0]) - 128) * 8;
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const gw::market::ItemPageRead r = gw::market::readItemPage(page, QStringLiteral("1001"), bias);
    if (r.status == gw::market::ReadStatus::Ok && !r.invalid && r.itemNumber.contains(QLatin1Char(' ')))
        std::abort();
    if (r.status != gw::market::ReadStatus::Ok && r.remaining.size() > page.size())
        std::abort();
    return 0;
}
