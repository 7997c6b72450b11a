// Parameter markers of a statement's text, counted as the back ends' drivers count
// them: a '?' outside literals, quoted names and comments.
#pragma once

#include <sql.h>

#include <cstddef>
#include <cstdint>

namespace qn::odbc {

// The number of markers in text (length bytes, or up to its terminator for SQL_NTS);
// SIZE_MAX when the text may name parameters in another way.
std::size_t countParameterMarkers(const char *text, SQLINTEGER length);

// A searched UPDATE or DELETE (not a positioned one): to an ODBC 3 application, one that
// changes no row answers SQL_NO_DATA.
bool isSearchedChange(const char *text, SQLINTEGER length);

} // namespace qn::odbc
