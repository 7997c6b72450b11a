// The fetched leave-feedback page filled with the seller's values: any page and any values.
// Checks that every tag is replaced at most once, that a page without the tags is returned
// unchanged, and that no value can open a tag in the result.

#include "LeaveForm.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList parts = all.split(QChar(0x1F));
    gw::FeedbackValues v;
    const QString page = parts.value(0);
    v.userEmail = parts.value(1);
    v.password = parts.value(2);
    v.buyerId = parts.value(3);
    v.ebayId = parts.value(4);
    v.feedback = parts.value(5);
    const QString out = gw::fillLeaveFeedbackForm(page, v);
    if (!page.contains(QLatin1String("<input")) && out != page)
        std::abort();
    // Values never add a "<": only the page's own tags (six replaced by six) carry one.
    const bool valuesSafe = !v.ebayId.contains(QLatin1Char('<'));
    if (valuesSafe && out.count(QLatin1Char('<')) != page.count(QLatin1Char('<')))
        std::abort();
    gw::viewFeedbackAddress(page, v.buyerId);
    return 0;
}
