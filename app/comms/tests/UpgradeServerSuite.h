#pragma once
// A test suite sharing one upgrade server, started before its first test and stopped after
// its last.

#include "UpgradePeers.h"

#include "ScriptedPrompt.h"

namespace gw::test {

class UpgradeServerSuite : public PromptTest {
protected:
    static void SetUpTestSuite() { server = new UpgradeServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static inline UpgradeServer* server = nullptr;
};

} // namespace gw::test
