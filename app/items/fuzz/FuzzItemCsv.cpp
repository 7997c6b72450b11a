// The CSV import reader on any bytes: records, line numbers and every field rule.

#include "ItemCsv.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const gw::CsvRecords records = gw::readCsv(text);
    if (records.records.size() != records.lines.size())
        __builtin_trap();
    // The apostrophe that guards formula-like text comes off exactly as it went on.
    for (const QStringList& record : records.records)
        for (const QString& field : record)
            if (gw::formulaUnguarded(gw::formulaGuarded(field)) != field)
                __builtin_trap();
    const gw::ImportRows rows = gw::checkImportRows(records);
    for (const QVariantList& row : rows.rows)
        if (row.size() != rows.columns.size())
            __builtin_trap();
    return 0;
}
