// SQLGetFunctions of the Unicode build: the 2.x answer plus the ODBC 3 calls this layer
// adds (SQLColAttribute shares the number of SQLColAttributes). The driver manager drops every function reported missing, so it stays exact.
#include "Odbc3.h"

#include "driver/wire/Export.h"

#include <algorithm>
#include <array>

// The 2.x library's SQLGetFunctions, compiled under this name for this build.
extern "C" SQLRETURN qnGetFunctions2x(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT *supported);

namespace {

constexpr std::array<SQLUSMALLINT, 16> kOdbc3 = {
    SQL_API_SQLALLOCHANDLE,   SQL_API_SQLFREEHANDLE,   SQL_API_SQLSETENVATTR,    SQL_API_SQLGETENVATTR,
    SQL_API_SQLSETCONNECTATTR, SQL_API_SQLGETCONNECTATTR, SQL_API_SQLSETSTMTATTR, SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLGETDIAGREC,    SQL_API_SQLGETDIAGFIELD, SQL_API_SQLENDTRAN,       SQL_API_SQLFETCHSCROLL,
    SQL_API_SQLCLOSECURSOR,   SQL_API_SQLGETDESCFIELD, SQL_API_SQLSETDESCFIELD,  SQL_API_SQLGETDESCREC,
};

bool odbc3(SQLUSMALLINT function) {
    return std::find(kOdbc3.begin(), kOdbc3.end(), function) != kOdbc3.end();
}

} // namespace

QN_EXPORT SQLRETURN SQLGetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT *supported) {
    // Numbers from 100 up are this layer's own: the server knows only the 2.x library.
    if (function >= 100 && function != SQL_API_ODBC3_ALL_FUNCTIONS) {
        if (supported)
            *supported = odbc3(function) ? SQL_TRUE : SQL_FALSE;
        return SQL_SUCCESS;
    }
    if (function != SQL_API_ODBC3_ALL_FUNCTIONS) {
        const SQLRETURN rc = qnGetFunctions2x(dbc, function, supported);
        return rc;
    }
    // One bit per function in SQL_API_ODBC3_ALL_FUNCTIONS_SIZE words.
    std::array<SQLUSMALLINT, 100> old{};
    const SQLRETURN rc = qnGetFunctions2x(dbc, SQL_API_ALL_FUNCTIONS, old.data());
    if ((rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) || !supported)
        return rc;
    std::fill(supported, supported + SQL_API_ODBC3_ALL_FUNCTIONS_SIZE, SQLUSMALLINT(0));
    auto set = [&](unsigned id) { supported[id >> 4] = static_cast<SQLUSMALLINT>(supported[id >> 4] | (1u << (id & 15))); };
    for (unsigned i = 0; i < old.size(); ++i)
        if (old[i] == SQL_TRUE)
            set(i);
    for (SQLUSMALLINT id : kOdbc3)
        set(id);
    return rc;
}
