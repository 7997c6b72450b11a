// SQLColAttribute over SQLColAttributes: ODBC 3 descriptor fields become their 2.x codes
// where one means the same.
#include "Odbc3.h"

#include "driver/odbc/Records.h"
#include "driver/wire/Export.h"

namespace {

SQLUSMALLINT columnCode(SQLUSMALLINT field) {
    switch (field) {
    case SQL_DESC_COUNT: return SQL_COLUMN_COUNT;
    case SQL_DESC_NAME: return SQL_COLUMN_NAME;
    case SQL_DESC_TYPE: return SQL_COLUMN_TYPE;
    // SQL_DESC_LENGTH and SQL_DESC_OCTET_LENGTH have no 2.x code that means the same:
    // the server asks the back end for them by their own numbers.
    case SQL_DESC_PRECISION: return SQL_COLUMN_PRECISION;
    case SQL_DESC_SCALE: return SQL_COLUMN_SCALE;
    case SQL_DESC_NULLABLE: return SQL_COLUMN_NULLABLE;
    default: return field;
    }
}

template <typename Attributes>
SQLRETURN colAttribute(Attributes attributes, SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field,
                       SQLPOINTER text, SQLSMALLINT capacity, SQLSMALLINT *length, SQLLEN *number) {
    SQLLEN scratch = 0;
    SQLLEN *numeric = number ? number : &scratch;
    if (field == SQL_DESC_UNNAMED) {
        SQLCHAR name[2] = {};
        SQLSMALLINT n = 0;
        const SQLRETURN rc = SQLColAttributes(stmt, column, SQL_COLUMN_NAME, name, sizeof name, &n, &scratch);
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
            *numeric = n > 0 ? SQL_NAMED : SQL_UNNAMED;
        return rc == SQL_SUCCESS_WITH_INFO ? SQL_SUCCESS : rc;
    }
    const SQLRETURN rc = attributes(stmt, column, columnCode(field), text, capacity, length, numeric);
    // The verbose type of a date or time column is SQL_DATETIME.
    if (field == SQL_DESC_TYPE && (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) &&
        (*numeric == SQL_TYPE_DATE || *numeric == SQL_TYPE_TIME || *numeric == SQL_TYPE_TIMESTAMP ||
         *numeric == SQL_DATE || *numeric == SQL_TIME || *numeric == SQL_TIMESTAMP))
        *numeric = SQL_DATETIME;
    // An ODBC 3 application learns the concise date and time types of ODBC 3, as the
    // back end tells it directly; the server asks as an ODBC 2 application.
    const auto *env = static_cast<qn::odbc::Statement *>(stmt)->connection->environment;
    if (field == SQL_DESC_CONCISE_TYPE && (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && env &&
        env->odbcVersion >= static_cast<SQLINTEGER>(SQL_OV_ODBC3) && *numeric >= SQL_DATE && *numeric <= SQL_TIMESTAMP)
        *numeric += SQL_TYPE_DATE - SQL_DATE;
    return rc;
}

} // namespace

QN_EXPORT SQLRETURN SQLColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                    SQLSMALLINT capacity, SQLSMALLINT *length, SQLLEN *number) {
    return colAttribute(SQLColAttributes, stmt, column, field, text, capacity, length, number);
}

QN_EXPORT SQLRETURN SQLColAttributeW(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                     SQLSMALLINT capacity, SQLSMALLINT *length, SQLLEN *number) {
    return colAttribute(SQLColAttributesW, stmt, column, field, text, capacity, length, number);
}
