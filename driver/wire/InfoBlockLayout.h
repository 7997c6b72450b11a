// Where the 76-byte info block, sent after a connect, keeps each SQLGetInfo answer.
// The server writes it and the driver reads it by this one table.
#pragma once

#include <cstdint>

namespace qn::info {

// A number: its info type, offset, width in bytes and validity bit in the mask at 0.
struct Number {
    std::uint16_t type;
    int offset;
    int width;
    std::uint32_t bit;
};

inline constexpr Number kNumbers[] = {
    {23, 8, 2, 0x4},         // SQL_CURSOR_COMMIT_BEHAVIOR
    {24, 10, 2, 0x8},        // SQL_CURSOR_ROLLBACK_BEHAVIOR
    {81, 12, 4, 0x10},       // SQL_GETDATA_EXTENSIONS
    {88, 16, 2, 0x20},       // SQL_GROUP_BY
    {28, 18, 2, 0x40},       // SQL_IDENTIFIER_CASE
    {30, 24, 2, 0x100},      // SQL_MAX_COLUMN_NAME_LEN
    {31, 26, 2, 0x200},      // SQL_MAX_CURSOR_NAME_LEN
    {32, 28, 2, 0x400},      // SQL_MAX_OWNER_NAME_LEN
    {33, 30, 2, 0x800},      // SQL_MAX_PROCEDURE_NAME_LEN
    {34, 32, 2, 0x1000},     // SQL_MAX_QUALIFIER_NAME_LEN
    {35, 34, 2, 0x2000},     // SQL_MAX_TABLE_NAME_LEN
    {49, 36, 4, 0x4000},     // SQL_NUMERIC_FUNCTIONS
    {9, 40, 2, 0x8000},      // SQL_ODBC_API_CONFORMANCE
    {15, 42, 2, 0x10000},    // SQL_ODBC_SQL_CONFORMANCE
    {79, 44, 4, 0x20000},    // SQL_POS_OPERATIONS
    {80, 48, 4, 0x40000},    // SQL_POSITIONED_STATEMENTS
    {43, 52, 4, 0x80000},    // SQL_SCROLL_CONCURRENCY
    {44, 56, 4, 0x100000},   // SQL_SCROLL_OPTIONS
    {50, 60, 4, 0x200000},   // SQL_STRING_FUNCTIONS
    {52, 64, 4, 0x400000},   // SQL_TIMEDATE_FUNCTIONS
    {46, 68, 2, 0x800000},   // SQL_TXN_CAPABLE
    {38, 70, 2, 0x1000000},  // SQL_OUTER_JOINS, as a 16-bit value
    {0, 72, 2, 0x1},         // SQL_ACTIVE_CONNECTIONS
    {1, 74, 2, 0x2},         // SQL_ACTIVE_STATEMENTS
};

// A yes/no answer: its bits in the flags word at offset 4.
struct Flag {
    std::uint16_t type;
    std::uint32_t validBit;
    std::uint32_t valueBit;
};

inline constexpr Flag kFlags[] = {
    {87, 0x2, 0x1},    // SQL_COLUMN_ALIAS
    {25, 0x8, 0x4},    // SQL_DATA_SOURCE_READ_ONLY
    {27, 0x20, 0x10},  // SQL_EXPRESSIONS_IN_ORDERBY
    {36, 0x80, 0x40},  // SQL_MULT_RESULT_SETS
};

// SQL_IDENTIFIER_QUOTE_CHAR: up to three characters and a terminator.
inline constexpr int kQuoteOffset = 20;
inline constexpr int kQuoteSize = 4;
inline constexpr std::uint32_t kQuoteBit = 0x80;

inline constexpr int kFlagsOffset = 4;
inline constexpr int kBlockSize = 76;

}  // namespace qn::info
