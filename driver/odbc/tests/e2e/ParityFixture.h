// Tests that run the same steps on a back-end data source directly and through the
// bridge, and compare: where nothing else says otherwise, the back end's answer is the
// one the bridge must give.
#pragma once

#include "ClientFixture.h"

#include <string>

struct Pair {
    const char *direct;   // the server's data source, reached directly
    const char *bridge;   // the same data source through the driver
    bool postgres;
    bool wideBuild;       // the bridge is the Unicode build
};

inline const Pair kWidePairs[] = {
    {"srvdb", "quillw", false, true},
    {"pgdb", "quillwpg", true, true},
};

inline const Pair kPostgresPairs[] = {
    {"pgdb", "quillpg", true, false},
    {"pgdb", "quillwpg", true, true},
};

inline const Pair kAllPairs[] = {
    {"srvdb", "quill", false, false},
    {"srvdb", "quillw", false, true},
    {"pgdb", "quillpg", true, false},
    {"pgdb", "quillwpg", true, true},
};

inline std::string pairName(const ::testing::TestParamInfo<Pair> &info) {
    return std::string(info.param.postgres ? "PostgreSQL" : "SQLite") + (info.param.wideBuild ? "Unicode" : "Ansi");
}

class ParityTest : public ::testing::TestWithParam<Pair> {
protected:
    const Pair &pair() const { return GetParam(); }
    void SetUp() override {
        if (pair().postgres && !postgresAvailable())
            GTEST_SKIP() << "no PostgreSQL on this machine (package postgresql)";
    }
};
