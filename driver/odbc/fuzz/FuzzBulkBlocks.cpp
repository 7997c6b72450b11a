// The driver's reading of a compact bulk block from the server: arbitrary bytes against a
// row layout taken from the input's first bytes. Every row it reports whole lies inside
// the block it was given, and nothing is written past rows × stride.
#include "driver/odbc/ResultCaches.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const SQLSMALLINT types[] = {SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_SLONG, SQL_C_DOUBLE, SQL_C_TIMESTAMP};
    const std::uint32_t rows = 1 + data[0] % 16;
    const std::size_t count = 1 + data[1] % 6;
    std::size_t at = 2;
    std::vector<qn::odbc::Statement::BulkColumn> columns;
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < count && at + 2 <= size; ++i, at += 2) {
        const SQLLEN length = 1 + data[at + 1] % 64;
        columns.push_back({i + 1, next, length, types[data[at] % 6]});
        next += 8 + static_cast<std::uint32_t>(length);
    }
    const std::uint32_t stride = next + 2;
    std::vector<unsigned char> out(static_cast<std::size_t>(rows) * stride);
    const std::uint32_t whole =
        qn::odbc::unpackCompactBlock(data + at, size - at, rows, columns, stride, out.data());
    if (whole > rows)
        std::abort();
    return 0;
}
