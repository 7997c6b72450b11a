// The Unicode build as the driver manager sees it: an ODBC 3 driver (it exports
// SQLAllocHandle), whose SQLGetFunctions answers exactly what it exports, and which links
// neither Qt nor the driver manager.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

// Owns a dlopen handle. RTLD_NOW makes the open fail at once if any symbol cannot be resolved.
// RTLD_LOCAL keeps the two libraries that the tests load from resolving against each other's
// symbols.
struct Library {
    void *handle;
    explicit Library(const char *path) : handle(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        // A failed dlopen leaves the handle null, so dlclose is called only for an open library.
        if (handle)
            ::dlclose(handle);
    }
    // Callers assert that the handle is non-null before asking for any symbol.
    bool has(const char *name) const { return ::dlsym(handle, name) != nullptr; }
    // Yields a null function pointer when the symbol is not exported.
    template <typename F> F get(const char *name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
};

// Returns everything the command writes to stdout, or an empty string when popen fails. Stderr is
// included only if the command redirects it.
std::string run(const std::string &command) {
    std::string out;
    // The pclose deleter closes the pipe on every return path.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return out;
    std::array<char, 4096> chunk{};
    std::size_t n;
    // fread returns 0 at end of file, which ends the loop.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
        out.append(chunk.data(), n);
    return out;
}

// Every function SQLGetFunctions can be asked about, by number and exported name.
const std::pair<SQLUSMALLINT, const char *> kFunctions[] = {
    {SQL_API_SQLALLOCCONNECT, "SQLAllocConnect"}, {SQL_API_SQLALLOCENV, "SQLAllocEnv"},
    {SQL_API_SQLALLOCHANDLE, "SQLAllocHandle"}, {SQL_API_SQLALLOCSTMT, "SQLAllocStmt"},
    {SQL_API_SQLBINDCOL, "SQLBindCol"}, {SQL_API_SQLBINDPARAM, "SQLBindParam"},
    {SQL_API_SQLBINDPARAMETER, "SQLBindParameter"}, {SQL_API_SQLBROWSECONNECT, "SQLBrowseConnect"},
    {SQL_API_SQLBULKOPERATIONS, "SQLBulkOperations"}, {SQL_API_SQLCANCEL, "SQLCancel"},
    {SQL_API_SQLCLOSECURSOR, "SQLCloseCursor"}, {SQL_API_SQLCOLATTRIBUTE, "SQLColAttribute"},
    {SQL_API_SQLCOLUMNPRIVILEGES, "SQLColumnPrivileges"}, {SQL_API_SQLCOLUMNS, "SQLColumns"},
    {SQL_API_SQLCONNECT, "SQLConnect"}, {SQL_API_SQLCOPYDESC, "SQLCopyDesc"},
    {SQL_API_SQLDESCRIBECOL, "SQLDescribeCol"}, {SQL_API_SQLDESCRIBEPARAM, "SQLDescribeParam"},
    {SQL_API_SQLDISCONNECT, "SQLDisconnect"}, {SQL_API_SQLDRIVERCONNECT, "SQLDriverConnect"},
    {SQL_API_SQLENDTRAN, "SQLEndTran"}, {SQL_API_SQLERROR, "SQLError"}, {SQL_API_SQLEXECDIRECT, "SQLExecDirect"},
    {SQL_API_SQLEXECUTE, "SQLExecute"}, {SQL_API_SQLEXTENDEDFETCH, "SQLExtendedFetch"},
    {SQL_API_SQLFETCH, "SQLFetch"}, {SQL_API_SQLFETCHSCROLL, "SQLFetchScroll"},
    {SQL_API_SQLFOREIGNKEYS, "SQLForeignKeys"}, {SQL_API_SQLFREECONNECT, "SQLFreeConnect"},
    {SQL_API_SQLFREEENV, "SQLFreeEnv"}, {SQL_API_SQLFREEHANDLE, "SQLFreeHandle"},
    {SQL_API_SQLFREESTMT, "SQLFreeStmt"}, {SQL_API_SQLGETCONNECTATTR, "SQLGetConnectAttr"},
    {SQL_API_SQLGETCONNECTOPTION, "SQLGetConnectOption"}, {SQL_API_SQLGETCURSORNAME, "SQLGetCursorName"},
    {SQL_API_SQLGETDATA, "SQLGetData"}, {SQL_API_SQLGETDESCFIELD, "SQLGetDescField"},
    {SQL_API_SQLGETDESCREC, "SQLGetDescRec"}, {SQL_API_SQLGETDIAGFIELD, "SQLGetDiagField"},
    {SQL_API_SQLGETDIAGREC, "SQLGetDiagRec"}, {SQL_API_SQLGETENVATTR, "SQLGetEnvAttr"},
    {SQL_API_SQLGETFUNCTIONS, "SQLGetFunctions"}, {SQL_API_SQLGETINFO, "SQLGetInfo"},
    {SQL_API_SQLGETSTMTATTR, "SQLGetStmtAttr"}, {SQL_API_SQLGETSTMTOPTION, "SQLGetStmtOption"},
    {SQL_API_SQLGETTYPEINFO, "SQLGetTypeInfo"}, {SQL_API_SQLMORERESULTS, "SQLMoreResults"},
    {SQL_API_SQLNATIVESQL, "SQLNativeSql"}, {SQL_API_SQLNUMPARAMS, "SQLNumParams"},
    {SQL_API_SQLNUMRESULTCOLS, "SQLNumResultCols"}, {SQL_API_SQLPARAMDATA, "SQLParamData"},
    {SQL_API_SQLPARAMOPTIONS, "SQLParamOptions"}, {SQL_API_SQLPREPARE, "SQLPrepare"},
    {SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeys"}, {SQL_API_SQLPROCEDURECOLUMNS, "SQLProcedureColumns"},
    {SQL_API_SQLPROCEDURES, "SQLProcedures"}, {SQL_API_SQLPUTDATA, "SQLPutData"},
    {SQL_API_SQLROWCOUNT, "SQLRowCount"}, {SQL_API_SQLSETCONNECTATTR, "SQLSetConnectAttr"},
    {SQL_API_SQLSETCONNECTOPTION, "SQLSetConnectOption"}, {SQL_API_SQLSETCURSORNAME, "SQLSetCursorName"},
    {SQL_API_SQLSETDESCFIELD, "SQLSetDescField"}, {SQL_API_SQLSETDESCREC, "SQLSetDescRec"},
    {SQL_API_SQLSETENVATTR, "SQLSetEnvAttr"}, {SQL_API_SQLSETPARAM, "SQLSetParam"},
    {SQL_API_SQLSETPOS, "SQLSetPos"}, {SQL_API_SQLSETSCROLLOPTIONS, "SQLSetScrollOptions"},
    {SQL_API_SQLSETSTMTATTR, "SQLSetStmtAttr"}, {SQL_API_SQLSETSTMTOPTION, "SQLSetStmtOption"},
    {SQL_API_SQLSPECIALCOLUMNS, "SQLSpecialColumns"}, {SQL_API_SQLSTATISTICS, "SQLStatistics"},
    {SQL_API_SQLTABLEPRIVILEGES, "SQLTablePrivileges"}, {SQL_API_SQLTABLES, "SQLTables"},
    {SQL_API_SQLTRANSACT, "SQLTransact"},
};

// The names mix the ODBC 3 layer's exports, their wide variants and 2.x calls the build must still
// carry.
TEST(UnicodeLibrary, ExportsTheOdbc3LayerAndTheWideCalls) {
    Library lib(QN_LIBRARY);
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    for (const char *name :
         {"SQLAllocHandle", "SQLFreeHandle", "SQLSetEnvAttr", "SQLGetEnvAttr", "SQLSetConnectAttr",
          "SQLSetConnectAttrW", "SQLGetConnectAttr", "SQLGetConnectAttrW", "SQLSetStmtAttr", "SQLSetStmtAttrW",
          "SQLGetStmtAttr", "SQLGetStmtAttrW", "SQLGetDiagRec", "SQLGetDiagRecW", "SQLGetDiagField",
          "SQLGetDiagFieldW", "SQLEndTran", "SQLFetchScroll", "SQLCloseCursor", "SQLColAttribute",
          "SQLColAttributeW", "SQLDriverConnectW", "SQLExecDirectW", "SQLDescribeColW", "SQLGetData", "SQLBindCol",
          "msgInitialize"}) {
        EXPECT_TRUE(lib.has(name)) << name;
    }
    // The 2.x SQLGetFunctions stays inside under its own name.
    EXPECT_FALSE(lib.has("qnGetFunctions2x"));
}

// The 2.x library is unchanged: none of the ODBC 3 layer leaks into it.
TEST(UnicodeLibrary, TheOdbc2LibraryExportsNoneOfIt) {
    // Loaded in the same process as the Unicode build; RTLD_LOCAL keeps their symbols apart.
    Library lib(QN_LIBRARY_2X);
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    for (const char *name : {"SQLAllocHandle", "SQLGetDiagRecW", "SQLFetchScroll", "SQLColAttributeW"}) {
        EXPECT_FALSE(lib.has(name)) << name;
    }
}

// Reads the server's port from a "port" file in the ODBCSYSINI directory, or in the current
// directory when that variable is unset. A missing or unreadable file yields 0.
int serverPort() {
    const char *dir = std::getenv("ODBCSYSINI");
    std::ifstream in(std::string(dir ? dir : ".") + "/port");
    int port = 0;
    in >> port;
    return port;
}

// unixODBC drops every function reported missing and trusts every one reported present.
// Connected, the 2.x numbers come from the server's bitmap (what the 2.x library and the
// SQLite back end can do together); the ODBC 3 layer's own numbers are answered here.
TEST(UnicodeLibrary, GetFunctionsAnswersExactlyWhatIsExported) {
    // Each entry point is resolved straight from the library, so the driver's own answers are
    // seen, not the driver manager's.
    Library lib(QN_LIBRARY);
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    auto alloc = lib.get<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLHANDLE *)>("SQLAllocHandle");
    auto freeHandle = lib.get<SQLRETURN (*)(SQLSMALLINT, SQLHANDLE)>("SQLFreeHandle");
    auto setEnv = lib.get<SQLRETURN (*)(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)>("SQLSetEnvAttr");
    auto connect = lib.get<SQLRETURN (*)(SQLHDBC, SQLHWND, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT,
                                         SQLSMALLINT *, SQLUSMALLINT)>("SQLDriverConnect");
    auto disconnect = lib.get<SQLRETURN (*)(SQLHDBC)>("SQLDisconnect");
    auto functions = lib.get<SQLRETURN (*)(SQLHDBC, SQLUSMALLINT, SQLUSMALLINT *)>("SQLGetFunctions");
    ASSERT_TRUE(alloc && freeHandle && setEnv && connect && disconnect && functions);
    SQLHANDLE env = nullptr, dbc = nullptr;
    ASSERT_EQ(alloc(SQL_HANDLE_ENV, nullptr, &env), SQL_SUCCESS);
    // The ODBC version is declared before the connection handle is allocated.
    setEnv(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_EQ(alloc(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);

    // SQL_API_ODBC3_ALL_FUNCTIONS_SIZE words of 16 bits give one bit per function number.
    SQLUSMALLINT bits[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE];
    // Unconnected there is no bitmap yet, as in the 2.x library.
    EXPECT_EQ(functions(dbc, SQL_API_ODBC3_ALL_FUNCTIONS, bits), SQL_ERROR);

    std::string in = "DSN=quillw;QNETPORT=" + std::to_string(serverPort());
    ASSERT_EQ(connect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(in.data()), SQL_NTS, nullptr, 0, nullptr,
                      SQL_DRIVER_NOPROMPT),
              SQL_SUCCESS);
    // Prefilling every bit as set means any word the driver failed to clear would show up as a
    // claimed function.
    std::fill(std::begin(bits), std::end(bits), SQLUSMALLINT(0xFFFF));
    ASSERT_EQ(functions(dbc, SQL_API_ODBC3_ALL_FUNCTIONS, bits), SQL_SUCCESS);
    SQLUSMALLINT old[100] = {};
    ASSERT_EQ(functions(dbc, SQL_API_ALL_FUNCTIONS, old), SQL_SUCCESS);
    int present = 0;
    // For each function the three answers must agree: its bit in the ODBC 3 bitmap, the
    // single-function query and, below 100, the 2.x array.
    for (const auto &[id, name] : kFunctions) {
        // SQLite has neither cursor names nor column privileges.
        const bool backEndLacks = id == SQL_API_SQLSETCURSORNAME || id == SQL_API_SQLCOLUMNPRIVILEGES;
        // A function counts as present only if it is exported and the back end can do it.
        const bool expected = lib.has(name) && !backEndLacks;
        present += expected;
        EXPECT_EQ(SQL_FUNC_EXISTS(bits, id) == SQL_TRUE, expected) << name;
        // Prefilled with 0xFFFF so that an answer left unwritten fails the check.
        SQLUSMALLINT one = 0xFFFF;
        ASSERT_EQ(functions(dbc, id, &one), SQL_SUCCESS) << name;
        EXPECT_EQ(one, expected ? SQL_TRUE : SQL_FALSE) << name;
        // Numbers from 100 up, such as the handle calls, lie outside the 100-entry 2.x array.
        if (id < 100) {
            EXPECT_EQ(old[id], expected ? SQL_TRUE : SQL_FALSE) << name;
        }
    }
    // Nothing outside the table is claimed.
    int claimed = 0;
    // Scans every bit of the bitmap, so any bit set for a number not in kFunctions raises claimed
    // above present.
    for (unsigned i = 0; i < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++i)
        claimed += SQL_FUNC_EXISTS(bits, i) == SQL_TRUE;
    EXPECT_EQ(claimed, present);
    // Tears down in reverse order: disconnect, then the connection, then the environment.
    disconnect(dbc);
    freeHandle(SQL_HANDLE_DBC, dbc);
    freeHandle(SQL_HANDLE_ENV, env);
}

TEST(UnicodeLibrary, LinksNeitherQtNorTheDriverManager) {
    // readelf -d lists the dynamic section, where each linked library appears as a NEEDED entry.
    const std::string needed = run(std::string("readelf -d --wide '") + QN_LIBRARY + "' 2>&1");
    // Proves the output is a real dynamic section, so the absence checks below mean something.
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libQt"), std::string::npos) << needed;
    // The leading bracket matches only libodbc itself, not library names that merely begin the
    // same way.
    EXPECT_EQ(needed.find("[libodbc.so"), std::string::npos) << needed;
    // -Bsymbolic binds the library's own references to its own definitions, so its internal ODBC
    // calls cannot resolve to another library's functions of the same name.
    EXPECT_NE(needed.find("SYMBOLIC"), std::string::npos) << "linked without -Bsymbolic:\n" << needed;
}

} // namespace
