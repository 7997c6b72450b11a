// Descriptors of the Unicode build. Each statement has its four implicit descriptors
// here; a parameter's name and whether it is named go to the back end's implementation
// parameter descriptor at once, so that its driver binds parameters by name as it does
// directly. Fields that hold pointers into the application stay in the bound records.
#include "Odbc3.h"

#include "driver/odbc/EntryPoints.h"
#include "driver/odbc/Request.h"
#include "driver/odbc/Wide.h"
#include "driver/wire/Export.h"
#include "driver/wire/Items.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace qn::odbc;

namespace {

// Request codes of the back end's protocol: sendField starts its request with 125 to set one field
// of the back end's implementation parameter descriptor, and readNameField starts its request with
// 126 to read one back.
constexpr std::uint32_t kParamDescFieldRequest = 125;
constexpr std::uint32_t kParamDescFieldRead = 126;

// The application's SQLHDESC is this object's own address; it records the statement it belongs to
// and which of that statement's four descriptors it is.
struct Descriptor {
    SQLHSTMT stmt = nullptr;
    SQLINTEGER kind = 0; // the statement attribute that names it
};

// The position of an attribute in this array is the slot its descriptor takes in the four-entry
// array that owned() keeps for each statement.
constexpr std::array<SQLINTEGER, 4> kKinds = {SQL_ATTR_APP_ROW_DESC, SQL_ATTR_APP_PARAM_DESC, SQL_ATTR_IMP_ROW_DESC,
                                              SQL_ATTR_IMP_PARAM_DESC};

// Guards both maps below; setField and getField hold it only long enough to copy a descriptor's
// statement and kind, so it is never held during back-end calls.
std::mutex gLock;
// Owns the descriptors, four slots for each statement; implicitDescriptor fills a slot the first
// time it is asked for.
std::map<SQLHSTMT, std::array<std::unique_ptr<Descriptor>, 4>> &owned() {
    static std::map<SQLHSTMT, std::array<std::unique_ptr<Descriptor>, 4>> map;
    return map;
}
// Maps each handle given out to its descriptor, so find rejects any address that was never made
// here or has since been forgotten.
std::map<const void *, Descriptor *> &live() {
    static std::map<const void *, Descriptor *> map;
    return map;
}

// The caller must hold gLock; an unknown handle gives nullptr, which the callers turn into
// SQL_INVALID_HANDLE.
Descriptor *find(SQLHDESC desc) {
    auto it = live().find(desc);
    return it == live().end() ? nullptr : it->second;
}

// The name and the named flag of one parameter, set at the back end.
SQLRETURN sendField(Statement &s, SQLSMALLINT record, SQLSMALLINT field, SQLINTEGER number, const std::string &name) {
    Request req(*s.connection, s.error);
    if (!req.begin(static_cast<int>(kParamDescFieldRequest)))
        return SQL_ERROR;
    // For SQL_DESC_NAME, number is 0 and name carries the text; for SQL_DESC_UNNAMED, name is
    // empty and number carries the flag.
    req.handle(qn::ITEM_HSTMT, s.serverHandle).i16(record).i16(field).i32(number).text(name.c_str(), SQL_NTS);
    return req.run();
}

// The error goes on the statement, because the diagnostics functions read a descriptor's records
// from its statement.
SQLRETURN refuse(SQLHSTMT stmt, const char *state, int message) {
    return onStatement(stmt, false, [&](Statement &s) {
        recordError(s.error, state, message);
        return SQLRETURN(SQL_ERROR);
    });
}

SQLRETURN setField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value, SQLINTEGER length,
                   bool wideText) {
    SQLHSTMT stmt = nullptr;
    SQLINTEGER kind = 0;
    {
        std::lock_guard<std::mutex> guard(gLock);
        Descriptor *d = find(desc);
        if (!d)
            return SQL_INVALID_HANDLE;
        stmt = d->stmt;
        kind = d->kind;
    }
    // Only the name and the named flag of the implementation parameter descriptor can be set; for
    // example, setting SQL_DESC_TYPE on the application row descriptor is refused with S1C00.
    if (kind != SQL_ATTR_IMP_PARAM_DESC || (field != SQL_DESC_NAME && field != SQL_DESC_UNNAMED))
        return refuse(stmt, "S1C00", 12);
    std::string name;
    SQLINTEGER number = 0;
    // A null value leaves the name empty, and that empty name is still sent.
    if (field == SQL_DESC_NAME) {
        if (value)
            name = wideText ? wide::Narrow(static_cast<const SQLWCHAR *>(value), length < 0 ? length : length / 2).text
                            : textArg(static_cast<const SQLCHAR *>(value), length);
    } else {
        // For the named flag, the pointer argument carries the integer itself, as ODBC passes
        // integer fields.
        number = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(value));
    }
    return onStatement(stmt, true, [&](Statement &s) { return sendField(s, record, field, number, name); });
}

// These fields are read as strings through the text buffer of SQLColAttribute or SQLColAttributeW;
// all other fields are read through the numeric output.
bool textField(SQLSMALLINT field) {
    switch (field) {
    case SQL_DESC_NAME: case SQL_DESC_LABEL: case SQL_DESC_BASE_COLUMN_NAME: case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_CATALOG_NAME: case SQL_DESC_SCHEMA_NAME: case SQL_DESC_TABLE_NAME: case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME: case SQL_DESC_LITERAL_PREFIX: case SQL_DESC_LITERAL_SUFFIX: return true;
    default: return false;
    }
}

// How wide a numeric field of the row descriptor is written.
std::size_t fieldWidth(SQLSMALLINT field) {
    switch (field) {
    case SQL_DESC_DISPLAY_SIZE: case SQL_DESC_OCTET_LENGTH: case SQL_DESC_LENGTH: return sizeof(SQLLEN);
    case SQL_DESC_NUM_PREC_RADIX: case SQL_DESC_AUTO_UNIQUE_VALUE: case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_DATETIME_INTERVAL_PRECISION: return sizeof(SQLINTEGER);
    default: return sizeof(SQLSMALLINT);
    }
}

// A field of the implementation row descriptor: the column's attribute.
SQLRETURN rowField(SQLHSTMT stmt, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value, SQLINTEGER capacity,
                   SQLINTEGER *length, bool wideText) {
    // The count is written as an SQLSMALLINT, which is the type SQLNumResultCols produces.
    if (field == SQL_DESC_COUNT) {
        SQLSMALLINT columns = 0;
        const SQLRETURN rc = SQLNumResultCols(stmt, &columns);
        if (value)
            std::memcpy(value, &columns, sizeof columns);
        if (length)
            *length = sizeof columns;
        return rc;
    }
    // In the implementation row descriptor, the record number is the column number.
    const auto column = static_cast<SQLUSMALLINT>(record);
    if (field == SQL_DESC_DATETIME_INTERVAL_CODE) {
        // Back ends refuse it as a column attribute; the concise type says it.
        SQLLEN concise = 0;
        const SQLRETURN rc = SQLColAttribute(stmt, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &concise);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            return rc;
        SQLSMALLINT code = 0;
        // Concise types 91 to 93 map to codes 1 to 3; for example, SQL_TYPE_TIMESTAMP (93) gives
        // 93 - 91 + 1 = 3. The concise type comes from this driver's SQLColAttribute, which
        // reports the ODBC 3 date types only for an environment at ODBC 3 or later. Otherwise 9 to
        // 11 fall outside both ranges and the code stays 0.
        if (concise >= SQL_TYPE_DATE && concise <= SQL_TYPE_TIMESTAMP)
            code = static_cast<SQLSMALLINT>(concise - SQL_TYPE_DATE + SQL_CODE_DATE);
        else if (concise >= SQL_INTERVAL_YEAR && concise <= SQL_INTERVAL_MINUTE_TO_SECOND)
            code = static_cast<SQLSMALLINT>(concise - SQL_INTERVAL_YEAR + SQL_CODE_YEAR);
        if (value)
            std::memcpy(value, &code, sizeof code);
        if (length)
            *length = sizeof code;
        return rc;
    }
    if (textField(field)) {
        // Clamps capacity to the SQLSMALLINT range that SQLColAttribute accepts: 100000 becomes
        // 32767, and -5 becomes 0.
        const auto room = static_cast<SQLSMALLINT>(capacity > 0x7FFF ? 0x7FFF : capacity < 0 ? 0 : capacity);
        SQLSMALLINT got = 0;
        const SQLRETURN rc = wideText ? SQLColAttributeW(stmt, column, static_cast<SQLUSMALLINT>(field), value, room,
                                                         &got, nullptr)
                                      : SQLColAttribute(stmt, column, static_cast<SQLUSMALLINT>(field), value, room,
                                                        &got, nullptr);
        if (length)
            *length = got;
        return rc;
    }
    SQLLEN number = 0;
    // The value is fetched as an SQLLEN and then narrowed to the field's width, so the caller's
    // buffer receives exactly that many bytes.
    const SQLRETURN rc = SQLColAttribute(stmt, column, static_cast<SQLUSMALLINT>(field), nullptr, 0, nullptr, &number);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        return rc;
    const std::size_t width = fieldWidth(field);
    if (value) {
        if (width == sizeof(SQLLEN)) {
            std::memcpy(value, &number, width);
        } else if (width == sizeof(SQLINTEGER)) {
            const auto n = static_cast<SQLINTEGER>(number);
            std::memcpy(value, &n, width);
        } else {
            const auto n = static_cast<SQLSMALLINT>(number);
            std::memcpy(value, &n, width);
        }
    }
    // The reported length is the width actually written; for example, SQL_DESC_NULLABLE reports
    // sizeof(SQLSMALLINT).
    if (length)
        *length = static_cast<SQLINTEGER>(width);
    return rc;
}

// The verbose type of a concise one: date, time and interval types share one each.
SQLSMALLINT verboseType(SQLSMALLINT concise) {
    // For example, SQL_TYPE_DATE gives SQL_DATETIME and SQL_INTERVAL_DAY gives SQL_INTERVAL, while
    // SQL_INTEGER is returned unchanged.
    if (concise >= SQL_TYPE_DATE && concise <= SQL_TYPE_TIMESTAMP)
        return SQL_DATETIME;
    if (concise >= SQL_INTERVAL_YEAR && concise <= SQL_INTERVAL_MINUTE_TO_SECOND)
        return SQL_INTERVAL;
    return concise;
}

// A field of a parameter descriptor or of the application row descriptor, from the
// record as SQLBindParameter or SQLBindCol made it.
SQLRETURN boundField(SQLHSTMT stmt, SQLINTEGER kind, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                     SQLINTEGER *length) {
    // The application descriptors hold C types and the implementation parameter descriptor holds
    // SQL types; the implementation row descriptor never reaches this function, because getField
    // sends it to rowField.
    const bool application = kind != SQL_ATTR_IMP_PARAM_DESC;
    return onStatement(stmt, false, [&](Statement &s) {
        auto give = [&](const auto &v) {
            if (value)
                std::memcpy(value, &v, sizeof v);
            if (length)
                *length = static_cast<SQLINTEGER>(sizeof v);
            return SQLRETURN(SQL_SUCCESS);
        };
        // Both parameter descriptors read the same parameter bindings; only the application row
        // descriptor reads the column bindings.
        const std::vector<Binding> &records = kind == SQL_ATTR_APP_ROW_DESC ? s.columns : s.params;
        // The count is the highest bound record number, not the number of bound records: with
        // records 1 and 3 bound, it is 3. Index 0 is never counted.
        if (field == SQL_DESC_COUNT) {
            SQLSMALLINT count = 0;
            for (std::size_t n = 1; n < records.size(); ++n)
                if (records[n].bound())
                    count = static_cast<SQLSMALLINT>(n);
            return give(count);
        }
        // A record of 0 or one past the end reads a default-constructed Binding, so the fields
        // come back as its defaults rather than as an error.
        static const Binding none;
        const Binding &b =
            record > 0 && static_cast<std::size_t>(record) < records.size() ? records[static_cast<std::size_t>(record)]
                                                                            : none;
        const SQLSMALLINT concise = application ? b.cType : b.sqlType;
        switch (field) {
        case SQL_DESC_CONCISE_TYPE: return give(concise);
        case SQL_DESC_TYPE: return give(verboseType(concise));
        default: break;
        }
        if (application) {
            switch (field) {
            // Gives the application's own pointer, as SQLBindCol or SQLBindParameter stored it.
            case SQL_DESC_DATA_PTR: return give(b.data);
            case SQL_DESC_INDICATOR_PTR:
            // Both fields give the same stored pointer, because a binding records a single
            // length/indicator pointer.
            case SQL_DESC_OCTET_LENGTH_PTR: return give(b.indicator);
            default: break;
            }
        } else {
            switch (field) {
            // An unbound parameter reports 0 instead of its stored direction.
            case SQL_DESC_PARAMETER_TYPE: return give(b.bound() ? b.ioType : SQLSMALLINT(0));
            case SQL_DESC_SCALE: return give(b.scale);
            default: break;
            }
        }
        // Any field not handled above is refused with S1C00 on the statement.
        recordError(s.error, "S1C00", 12);
        return SQLRETURN(SQL_ERROR);
    });
}

// The name or the named flag of a parameter, as the back end's descriptor holds it.
SQLRETURN readNameField(SQLHSTMT stmt, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                        SQLINTEGER capacity, SQLINTEGER *length, bool wideText) {
    // The reply carries the name first and then the flag, and both are read whichever field was
    // asked for.
    return onStatement(stmt, true, [&](Statement &s) {
        Request req(*s.connection, s.error);
        if (!req.begin(static_cast<int>(kParamDescFieldRead)))
            return SQLRETURN(SQL_ERROR);
        req.handle(qn::ITEM_HSTMT, s.serverHandle).i16(record).i16(field);
        const SQLRETURN rc = req.run();
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            return rc;
        // Room for 1024 bytes of name plus a terminator; a longer name is cut to 1024 bytes below.
        std::vector<char> text(1025, '\0');
        std::uint32_t got = 0;
        std::int32_t named = 0;
        if (!req.getString(text.data(), static_cast<std::uint32_t>(text.size()), got) || !req.get32(named))
            return SQLRETURN(SQL_ERROR);
        if (field == SQL_DESC_UNNAMED) {
            const auto flag = static_cast<SQLSMALLINT>(named);
            if (value)
                std::memcpy(value, &flag, sizeof flag);
            if (length)
                *length = sizeof flag;
            return rc;
        }
        // For example, if the server reports got = 2000, the name is cut to 1024 bytes.
        const std::string name(text.data(), std::min<std::size_t>(got, text.size() - 1));
        bool cut = false;
        if (wideText) {
            // Converts the byte capacity to SQLWCHAR units; for example, 20 bytes give 10 units.
            const long units = capacity / static_cast<SQLINTEGER>(sizeof(SQLWCHAR));
            const long n = wide::copyWide(name, static_cast<SQLWCHAR *>(value), units, cut);
            if (length)
                *length = static_cast<SQLINTEGER>(n * static_cast<long>(sizeof(SQLWCHAR)));
        } else {
            cut = !copyOut(name, static_cast<SQLCHAR *>(value), capacity);
            // The narrow length is the full name size even when the copy was cut, so the caller
            // learns the room it needs.
            if (length)
                *length = static_cast<SQLINTEGER>(name.size());
        }
        if (!cut)
            return rc;
        // A cut name records 01004 and returns SQL_SUCCESS_WITH_INFO instead of the back end's own
        // code.
        recordError(s.error, "01004", 29);
        return SQLRETURN(SQL_SUCCESS_WITH_INFO);
    });
}

// Routes each request. Every field of the implementation row descriptor comes from the column
// attributes. Parameter names and named flags come from the back end. Everything else comes from
// the bound records.
SQLRETURN getField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value, SQLINTEGER capacity,
                   SQLINTEGER *length, bool wideText) {
    SQLHSTMT stmt = nullptr;
    SQLINTEGER kind = 0;
    {
        // The lock covers only the lookup and is released before the routed call, which may call
        // other entry points or go to the server.
        std::lock_guard<std::mutex> guard(gLock);
        Descriptor *d = find(desc);
        if (!d)
            return SQL_INVALID_HANDLE;
        stmt = d->stmt;
        kind = d->kind;
    }
    if (kind == SQL_ATTR_IMP_ROW_DESC)
        return rowField(stmt, record, field, value, capacity, length, wideText);
    if (kind == SQL_ATTR_IMP_PARAM_DESC && (field == SQL_DESC_NAME || field == SQL_DESC_UNNAMED))
        return readNameField(stmt, record, field, value, capacity, length, wideText);
    return boundField(stmt, kind, record, field, value, length);
}

} // namespace

namespace qn::odbc3 {

// Repeated calls for the same statement and attribute return the same handle; an attribute that is
// not one of the four descriptor attributes gives nullptr.
SQLHDESC implicitDescriptor(SQLHSTMT stmt, SQLINTEGER attribute) {
    std::size_t slot = 0;
    while (slot < kKinds.size() && kKinds[slot] != attribute)
        ++slot;
    if (slot == kKinds.size())
        return nullptr;
    std::lock_guard<std::mutex> guard(gLock);
    auto &mine = owned()[stmt][slot];
    if (!mine) {
        mine = std::make_unique<Descriptor>();
        mine->stmt = stmt;
        mine->kind = attribute;
        // Registering the address here is what lets find accept the new handle.
        live()[mine.get()] = mine.get();
    }
    return mine.get();
}

// The diagnostics functions use this to read a descriptor's records from its statement; an unknown
// handle gives nullptr.
SQLHSTMT descriptorStatement(SQLHDESC desc) {
    std::lock_guard<std::mutex> guard(gLock);
    Descriptor *d = find(desc);
    return d ? d->stmt : nullptr;
}

// After this call, the statement's old descriptor handles give SQL_INVALID_HANDLE, and a later
// implicitDescriptor call makes new ones.
void forgetDescriptors(SQLHSTMT stmt) {
    std::lock_guard<std::mutex> guard(gLock);
    auto it = owned().find(stmt);
    if (it == owned().end())
        return;
    // Each handle is removed from live() before the erase below destroys the descriptors, so find
    // never returns a freed descriptor.
    for (auto &d : it->second)
        if (d)
            live().erase(d.get());
    owned().erase(it);
}

} // namespace qn::odbc3

QN_EXPORT SQLRETURN SQLSetDescField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                    SQLINTEGER length) {
    return setField(desc, record, field, value, length, false);
}

QN_EXPORT SQLRETURN SQLSetDescFieldW(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                     SQLINTEGER length) {
    return setField(desc, record, field, value, length, true);
}

QN_EXPORT SQLRETURN SQLGetDescField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                    SQLINTEGER capacity, SQLINTEGER *length) {
    return getField(desc, record, field, value, capacity, length, false);
}

QN_EXPORT SQLRETURN SQLGetDescFieldW(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                     SQLINTEGER capacity, SQLINTEGER *length) {
    return getField(desc, record, field, value, capacity, length, true);
}

namespace {

// Reads the name first and then six fields, each through getField; it stops at the first failure
// and returns SQL_SUCCESS_WITH_INFO if any step gave it.
template <typename Char>
SQLRETURN getRecord(SQLHDESC desc, SQLSMALLINT record, Char *name, SQLSMALLINT capacity, SQLSMALLINT *nameLength,
                    SQLSMALLINT *type, SQLSMALLINT *subType, SQLLEN *length, SQLSMALLINT *precision,
                    SQLSMALLINT *scale, SQLSMALLINT *nullable) {
    // The text kind is chosen by character width, so the SQLWCHAR instantiation asks for wide
    // text.
    constexpr bool wideText = sizeof(Char) == sizeof(SQLWCHAR);
    SQLINTEGER got = 0;
    // The capacity arrives in characters and getField wants bytes; for example, 32 wide characters
    // become 64 bytes.
    SQLRETURN rc = getField(desc, record, SQL_DESC_NAME, name, capacity * static_cast<SQLINTEGER>(sizeof(Char)), &got,
                            wideText);
    if (nameLength)
        *nameLength = static_cast<SQLSMALLINT>(got / static_cast<SQLINTEGER>(wideText ? sizeof(Char) : 1));
    bool info = rc == SQL_SUCCESS_WITH_INFO;
    struct Part {
        SQLSMALLINT field;
        void *target;
    };
    // Fields the caller passed null for are still read into these scratch values, so a failure on
    // any of them still ends the call.
    SQLSMALLINT scratch16 = 0;
    SQLLEN scratchLen = 0;
    // The targets' types match the widths rowField writes for the implementation row descriptor:
    // SQLLEN for SQL_DESC_OCTET_LENGTH and SQLSMALLINT for the rest.
    const Part parts[] = {
        {SQL_DESC_TYPE, type ? type : &scratch16},
        {SQL_DESC_DATETIME_INTERVAL_CODE, subType ? subType : &scratch16},
        {SQL_DESC_OCTET_LENGTH, length ? length : &scratchLen},
        {SQL_DESC_PRECISION, precision ? precision : &scratch16},
        {SQL_DESC_SCALE, scale ? scale : &scratch16},
        {SQL_DESC_NULLABLE, nullable ? nullable : &scratch16},
    };
    for (const Part &p : parts) {
        // Checking at the top of the loop stops before any field is read if the name failed; the
        // last field's result is checked after the loop.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            return rc;
        // All six fields are numeric, so no capacity is passed and narrow text is requested.
        rc = getField(desc, record, p.field, p.target, 0, nullptr, false);
        info = info || rc == SQL_SUCCESS_WITH_INFO;
    }
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        return rc;
    return info ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

} // namespace

QN_EXPORT SQLRETURN SQLGetDescRec(SQLHDESC desc, SQLSMALLINT record, SQLCHAR *name, SQLSMALLINT capacity,
                                  SQLSMALLINT *nameLength, SQLSMALLINT *type, SQLSMALLINT *subType, SQLLEN *length,
                                  SQLSMALLINT *precision, SQLSMALLINT *scale, SQLSMALLINT *nullable) {
    return getRecord(desc, record, name, capacity, nameLength, type, subType, length, precision, scale, nullable);
}

QN_EXPORT SQLRETURN SQLGetDescRecW(SQLHDESC desc, SQLSMALLINT record, SQLWCHAR *name, SQLSMALLINT capacity,
                                   SQLSMALLINT *nameLength, SQLSMALLINT *type, SQLSMALLINT *subType, SQLLEN *length,
                                   SQLSMALLINT *precision, SQLSMALLINT *scale, SQLSMALLINT *nullable) {
    return getRecord(desc, record, name, capacity, nameLength, type, subType, length, precision, scale, nullable);
}
