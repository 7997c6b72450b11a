#pragma once
// A test suite sharing one fixture server (plain HTTP), started before its first test and
// stopped after its last. Base is the fixture the suite would otherwise derive from.

#include "FetchPeers.h"

#include <gtest/gtest.h>

namespace gw::test {

template <class Base>
class WithFixtureServer : public Base {
protected:
    static void SetUpTestSuite()
    {
        server = new FixtureServer;
        ASSERT_TRUE(server->ok());
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static inline FixtureServer* server = nullptr;
};

} // namespace gw::test
