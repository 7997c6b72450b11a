// Parameter markers of a statement's text, counted as the back ends' drivers count
// them: a '?' outside literals, quoted names and comments.
#pragma once

#include <sql.h>

#include <cstddef>

namespace qn::odbc {

// The number of markers in text (length bytes, or up to its terminator for SQL_NTS).
std::size_t countParameterMarkers(const char *text, SQLINTEGER length);

} // namespace qn::odbc
