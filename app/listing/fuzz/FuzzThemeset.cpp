// Themeset files from outside: the reader must never crash, and whatever it accepts must be
// written back in a form it reads again to the same text.

#include "Themeset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const gw::ThemesetRead first = gw::parseThemeset(bytes);
    if (first.status != gw::ThemesetStatus::Ok) {
        // What a damaged file still yields (its header and the whole records before the
        // damage, which the generator serves) is a themeset of its own, read back whole.
        if (!first.headerWhole)
            return 0;
        const gw::ThemesetRead salvaged = gw::parseThemeset(first.data.serialize().toUtf8());
        if (first.data.header.size() != 4 || salvaged.status != gw::ThemesetStatus::Ok ||
            salvaged.data.records.size() != first.data.records.size())
            std::abort();
        return 0;
    }
    const QByteArray written = first.data.serialize().toUtf8();
    const gw::ThemesetRead again = gw::parseThemeset(written);
    // Names come back the same, except that a double quotation mark is written as "'".
    QStringList names = first.data.names();
    names.replaceInStrings(QStringLiteral("\""), QStringLiteral("'"));
    if (again.status != gw::ThemesetStatus::Ok || again.data.serialize().toUtf8() != written ||
        again.data.names() != names)
        std::abort();
    return 0;
}
