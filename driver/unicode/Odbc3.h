// The ODBC 3 layer of the Unicode build: per-statement state that ODBC 2.x has no
// place for, and the mapping of ODBC 3 statuses onto the 2.x records.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace qn::odbc3 {

// The rows-fetched and row-status pointers an application sets as attributes.
struct FetchTargets {
    SQLULEN *rowsFetched = nullptr;
    SQLUSMALLINT *rowStatus = nullptr;
};

FetchTargets fetchTargets(SQLHSTMT stmt);
void setRowsFetched(SQLHSTMT stmt, SQLULEN *p);
void setRowStatus(SQLHSTMT stmt, SQLUSMALLINT *p);
void forgetStatement(SQLHSTMT stmt);
void forgetDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// The statement's implicit descriptor that `attribute` (SQL_ATTR_APP_ROW_DESC...) names.
SQLHDESC implicitDescriptor(SQLHSTMT stmt, SQLINTEGER attribute);
// The statement a descriptor belongs to (its diagnostics are the statement's), or null.
SQLHSTMT descriptorStatement(SQLHDESC desc);
void forgetDescriptors(SQLHSTMT stmt);


} // namespace qn::odbc3
