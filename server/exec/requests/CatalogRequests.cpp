// The catalog calls: each runs on the server and answers with the describe block
// of its result set.
#include <array>
#include <optional>
#include <string>

#include "ExecSession.h"

namespace qn::exec {

namespace {

// Arguments in request order: 'T' a string with its 16-bit length, 'S' a 16-bit value.
struct Args {
  // Up to six string arguments; an absent string stays empty, so t() hands the catalog call a null
  // pointer for it.
  std::array<std::optional<std::string>, 6> text;
  std::array<int16_t, 3> number{};
  size_t texts = 0, numbers = 0;

  // The pointer aims into this Args' own string, so it is valid only while this Args lives.
  SQLCHAR* t(size_t i) {
    return text[i] ? reinterpret_cast<SQLCHAR*>(text[i]->data()) : nullptr;
  }
  // The narrowing fits because readArgs rejects any string over 32767 bytes.
  SQLSMALLINT len(size_t i) const { return text[i] ? SQLSMALLINT(text[i]->size()) : 0; }
};

// Each 'T' takes a string and skips the 16-bit length sent after it; any other letter takes one
// 16-bit value. Strings and numbers are counted apart, so for "STTTSS" the values land in
// number[0], text[0..2], number[1], number[2].
Args readArgs(ItemReader& in, const char* pattern) {
  Args a;
  for (const char* p = pattern; *p; ++p) {
    if (*p == 'T') {
      a.text[a.texts++] = in.getString();
      in.getShort();
    } else {
      a.number[a.numbers++] = in.getShort();
    }
  }
  // Checked only after every argument has been read, so a long string still consumes its place in
  // the request first.
  for (auto& t : a.text)
    if (t && t->size() > 32767) throw MalformedRequest("catalog argument too long");
  return a;
}

// The statement is read from the request before the arguments. The code is recorded on that
// statement, and catalogResult is set even when the call fails, but the describe block is written
// only on success.
template <SQLRETURN (*Call)(SQLHSTMT, Args&)>
int16_t catalog(ExecSession& s, ItemReader& in, ItemWriter& out, const char* pattern) {
  Statement& st = s.statement(in);
  Args a = readArgs(in, pattern);
  int16_t code = s.record(Call(st.h(), a), st);
  st.catalogResult = true;
  if (backend::succeeded(code)) writeDescribeBlock(s, st, out);
  return code;
}

// Each use defines a forwarding function fitting catalog's template parameter and the request
// handler that instantiates it.
#define QN_CATALOG(name, pattern, call)                                          \
  SQLRETURN name##Call(SQLHSTMT h, Args& a) { return call; }                     \
  int16_t name(ExecSession& s, ItemReader& in, ItemWriter& out) {                \
    return catalog<name##Call>(s, in, out, pattern);                             \
  }

QN_CATALOG(columns, "TTTT", SQLColumns(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2), a.t(3), a.len(3)))
QN_CATALOG(typeInfo, "S", SQLGetTypeInfo(h, a.number[0]))
QN_CATALOG(specialColumns, "STTTSS",
           SQLSpecialColumns(h, SQLUSMALLINT(a.number[0]), a.t(0), a.len(0), a.t(1), a.len(1), a.t(2),
                             a.len(2), SQLUSMALLINT(a.number[1]), SQLUSMALLINT(a.number[2])))
QN_CATALOG(statistics, "TTTSS",
           SQLStatistics(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2), SQLUSMALLINT(a.number[0]),
                         SQLUSMALLINT(a.number[1])))
QN_CATALOG(tables, "TTTT", SQLTables(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2), a.t(3), a.len(3)))
QN_CATALOG(columnPrivileges, "TTTT",
           SQLColumnPrivileges(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2), a.t(3), a.len(3)))
QN_CATALOG(foreignKeys, "TTTTTT",
           SQLForeignKeys(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2), a.t(3), a.len(3), a.t(4),
                          a.len(4), a.t(5), a.len(5)))
QN_CATALOG(primaryKeys, "TTT", SQLPrimaryKeys(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2)))
QN_CATALOG(procedureColumns, "TTTT",
           SQLProcedureColumns(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2), a.t(3), a.len(3)))
QN_CATALOG(procedures, "TTT", SQLProcedures(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2)))
QN_CATALOG(tablePrivileges, "TTT", SQLTablePrivileges(h, a.t(0), a.len(0), a.t(1), a.len(1), a.t(2), a.len(2)))

#undef QN_CATALOG

}  // namespace

// A handler for a number already in the map replaces it.
void registerCatalogRequests(std::map<int, RequestFn>& t) {
  t[40] = columns;
  t[47] = typeInfo;
  t[52] = specialColumns;
  t[53] = statistics;
  t[54] = tables;
  t[56] = columnPrivileges;
  t[60] = foreignKeys;
  t[65] = primaryKeys;
  t[66] = procedureColumns;
  t[67] = procedures;
  t[70] = tablePrivileges;
}

}  // namespace qn::exec
