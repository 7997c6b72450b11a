// Parameter markers counted in statement text the way the back ends' drivers see them.
#include "driver/odbc/ParamMarkers.h"

#include <gtest/gtest.h>

using qn::odbc::countParameterMarkers;
using qn::odbc::isSearchedChange;

// Markers are hidden by quotes with doubled-quote and E-string escapes, by quoted names, line
// comments, nested block comments and dollar-quoted bodies. In a$1 the $ is part of a name, not a
// dollar quote. An unterminated literal hides the rest, and a named marker yields SIZE_MAX even
// beside a '?'.
TEST(ParamMarkers, CountsMarkersOutsideLiteralsNamesAndComments) {
    struct Case {
        const char *text;
        std::size_t markers;
    } cases[] = {
        {"SELECT 42", 0},
        {"SELECT ?, ?", 2},
        {"SELECT 'a ? b', ?", 1},
        {"SELECT 'it''s ?', ?", 1},
        {"SELECT E'\\' ?', ?", 1},
        {"SELECT \"col?\" FROM t WHERE x = ?", 1},
        {"SELECT 1 -- ? here\n, ?", 1},
        {"SELECT /* ? /* nested ? */ ? */ ?", 1},
        {"SELECT $$ ? $$, $tag$ ? $tag$, ?", 1},
        {"{? = call concat(?::text, ?::text)}", 3},
        {"SELECT a$1 FROM t WHERE b = ?", 1},
        {"SELECT 'unterminated ?", 0},
        {"SELECT :name", SIZE_MAX},
        {"SELECT @p, ?", SIZE_MAX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countParameterMarkers(c.text, SQL_NTS), c.markers) << c.text;
    // A given length ends the text.
    EXPECT_EQ(countParameterMarkers("SELECT ?, ?", 8), 1u);
    // Null text has no markers.
    EXPECT_EQ(countParameterMarkers(nullptr, SQL_NTS), 0u);
}

// Leading blanks and comments are skipped, and the keyword is matched case-insensitively as a
// whole word; WHERE CURRENT OF makes the change positioned.
TEST(ParamMarkers, SearchedChangesAreUpdatesAndDeletesNotPositioned) {
    EXPECT_TRUE(isSearchedChange("UPDATE t SET a = 1 WHERE b = 2", SQL_NTS));
    EXPECT_TRUE(isSearchedChange("  /* c */ delete from t", SQL_NTS));
    EXPECT_TRUE(isSearchedChange("-- x\nUpdate t set a = 1", SQL_NTS));
    EXPECT_FALSE(isSearchedChange("UPDATE t SET a = 1 WHERE CURRENT OF c1", SQL_NTS));
    EXPECT_FALSE(isSearchedChange("INSERT INTO t VALUES(1)", SQL_NTS));
    EXPECT_FALSE(isSearchedChange("UPDATEx", SQL_NTS));
    EXPECT_FALSE(isSearchedChange("SELECT 'UPDATE'", SQL_NTS));
}
