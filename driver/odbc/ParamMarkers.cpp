#include "ParamMarkers.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace qn::odbc {

namespace {

bool identifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// End of a literal or quoted name that opened at i with quote q; a doubled quote stays
// inside, and with backslash escapes (E'...') so does an escaped character.
std::size_t skipQuoted(std::string_view s, std::size_t i, char q, bool backslashes) {
    for (++i; i < s.size(); ++i) {
        if (backslashes && s[i] == '\\') {
            ++i;
        } else if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q)
                ++i;
            else
                return i + 1;
        }
    }
    return s.size();
}

// Comments of the block kind nest in PostgreSQL; an unnested text reads the same.
std::size_t skipBlockComment(std::string_view s, std::size_t i) {
    int depth = 0;
    while (i + 1 < s.size()) {
        if (s[i] == '/' && s[i + 1] == '*') {
            ++depth;
            i += 2;
        } else if (s[i] == '*' && s[i + 1] == '/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return s.size();
}

// A dollar-quoted body ($$...$$ or $tag$...$tag$) that opens at i, or i when none does.
std::size_t skipDollarQuoted(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    while (j < s.size() && identifierChar(s[j]) && !(j == i + 1 && std::isdigit(static_cast<unsigned char>(s[j]))))
        ++j;
    if (j >= s.size() || s[j] != '$')
        return i;
    const std::string_view tag = s.substr(i, j - i + 1);
    const std::size_t end = s.find(tag, j + 1);
    return end == std::string_view::npos ? s.size() : end + tag.size();
}

} // namespace

bool isSearchedChange(const char *text, SQLINTEGER length) {
    if (!text)
        return false;
    std::string_view s(text, length == SQL_NTS || length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            const std::size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = skipBlockComment(s, i);
        } else {
            break;
        }
    }
    std::string head;
    std::string upper;
    for (std::size_t j = i; j < s.size(); ++j)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(s[j])));
    head = upper.substr(0, 7);
    const bool change = (head.compare(0, 6, "UPDATE") == 0 || head.compare(0, 6, "DELETE") == 0) &&
                        (head.size() == 6 || !identifierChar(head[6]));
    return change && upper.find("CURRENT OF") == std::string::npos;
}

std::size_t countParameterMarkers(const char *text, SQLINTEGER length) {
    if (!text)
        return 0;
    const std::string_view s(text, length == SQL_NTS || length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const bool afterIdentifier = i > 0 && identifierChar(s[i - 1]);
        if (c == '\'') {
            const bool escapes = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && !(i > 1 && identifierChar(s[i - 2]));
            i = skipQuoted(s, i, '\'', escapes);
        } else if (c == '"') {
            i = skipQuoted(s, i, '"', false);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const std::size_t end = s.find('\n', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i = skipBlockComment(s, i);
        } else if (c == '$' && !afterIdentifier && skipDollarQuoted(s, i) != i) {
            i = skipDollarQuoted(s, i);
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            i += 2; // a cast
        } else if ((c == ':' || c == '@' || c == '$') && !afterIdentifier && i + 1 < s.size() &&
                   (std::isalpha(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '_')) {
            // A named parameter of some back ends (SQLite's :name, @name, $name): the
            // markers are not only '?', so none of the bound parameters is left out.
            return SIZE_MAX;
        } else {
            if (c == '?')
                ++count;
            ++i;
        }
    }
    return count;
}

} // namespace qn::odbc
