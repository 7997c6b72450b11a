// Any bytes as a sellers list: reading never crashes, never takes more than the row limit,
// and a list with a bad time keeps no rows.

#include "SellersList.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int bias = (int(data[0]) - 128) * 8;
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const gw::market::SellersListRead r = gw::market::readSellersList(page, bias);
    if (r.rows.size() > size_t(gw::market::MaxSellerRows))
        std::abort();
    if (r.status == gw::market::SellersListRead::Status::BadTime && !r.rows.empty())
        std::abort();
    return 0;
}
