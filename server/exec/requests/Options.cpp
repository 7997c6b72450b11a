/*
 * Sorts connection and statement options by the kind of value a client may set or read, and
 * refuses any option not listed. readableIntegerAttribute builds on both kind functions for reads,
 * adding ODBC 3 integer attributes that fall outside them.
 */
#include "requests/Options.h"

#include <sqlext.h>

namespace qn::exec {

OptionKind statementOptionKind(int16_t option, bool forSet) {
  // The whole range from SQL_QUERY_TIMEOUT through SQL_USE_BOOKMARKS is numeric for both setting
  // and reading.
  if (option >= SQL_QUERY_TIMEOUT && option <= SQL_USE_BOOKMARKS) return OptionKind::Number;
  // Row number and bookmark can be read, never set.
  if (!forSet && (option == SQL_GET_BOOKMARK || option == SQL_ROW_NUMBER)) return OptionKind::Number;
  return OptionKind::Refused;
}

bool readableIntegerAttribute(int16_t option, bool statement) {
  // A statement accepts whatever statementOptionKind reads as a number. A connection accepts
  // whatever connectionOptionKind reads as a number, which includes the statement range and
  // SQL_OPT_TRACE.
  if (statement) {
    if (statementOptionKind(option, false) == OptionKind::Number) return true;
    switch (option) {
      case SQL_ATTR_ENABLE_AUTO_IPD:
      case SQL_ATTR_PARAM_BIND_TYPE:
      case SQL_ATTR_PARAMSET_SIZE:
      case SQL_ATTR_ROW_ARRAY_SIZE:
      case SQL_ATTR_CURSOR_SCROLLABLE:
      case SQL_ATTR_CURSOR_SENSITIVITY:
      case SQL_ATTR_METADATA_ID:
        return true;
      default:
        return false;
    }
  }
  if (connectionOptionKind(option, false) == OptionKind::Number) return true;
  switch (option) {
    case SQL_ATTR_CONNECTION_TIMEOUT:
    case SQL_ATTR_CONNECTION_DEAD:
    case SQL_ATTR_AUTO_IPD:
    case SQL_ATTR_METADATA_ID:
      return true;
    default:
      return false;
  }
}

OptionKind connectionOptionKind(int16_t option, bool forSet) {
  // Statement options set on a connection become defaults for its statements.
  if (option >= SQL_QUERY_TIMEOUT && option <= SQL_USE_BOOKMARKS) return OptionKind::Number;
  switch (option) {
    case SQL_ACCESS_MODE:
    case SQL_AUTOCOMMIT:
    case SQL_LOGIN_TIMEOUT:
    case SQL_TRANSLATE_OPTION:
    case SQL_TXN_ISOLATION:
    case SQL_ODBC_CURSORS:
    case SQL_PACKET_SIZE:
      return OptionKind::Number;
    case SQL_CURRENT_QUALIFIER:
      return OptionKind::String;
    // The trace switch, the trace file name and the translation library name can be read but never
    // set.
    case SQL_OPT_TRACE:
      return forSet ? OptionKind::Refused : OptionKind::Number;
    case SQL_OPT_TRACEFILE:
    case SQL_TRANSLATE_DLL:
      return forSet ? OptionKind::Refused : OptionKind::String;
    default:
      return OptionKind::Refused;
  }
}

}  // namespace qn::exec
