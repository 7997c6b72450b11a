// Dates typed for the report and dates read from a database file: no input crashes, and a
// date read back names the same day as its text.
#include "SalesReport.h"
#include "StoredValues.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto d = gw::parseReportDate(text)) {
        if (!d->isValid())
            std::abort();
        for (gw::ReportPeriod by : {gw::ReportPeriod::Month, gw::ReportPeriod::Week}) {
            const gw::PeriodTotals p = gw::periodOf(*d, by);
            if (p.first > *d || p.last < *d)
                std::abort();
        }
    }
    if (size >= 10) {
        std::string stored(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
        const QDate day = gw::reporting::isoDay(stored.c_str());
        if (day.isValid() && day.toString(Qt::ISODate).toStdString() != stored.substr(0, 10))
            std::abort();
    }
    return 0;
}
