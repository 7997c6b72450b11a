/*
 * Shows the setup library's connect dialog over a connection's values and copies back what the
 * user confirmed. The library is found through setupLibraryPath, opened once, and its entry point
 * kept. promptForConnection fills a SetupRecord from the connection, marking only the keywords the
 * connect string named, then calls the entry. Only a result of 1 writes the dialog's fields into
 * the Connection and PromptValues.
 */
#include "Prompting.h"

#include "ConnString.h"

#include "driver/setup/core/SetupRecord.h"
#include "driver/wire/Plugin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace qn::odbc {

using namespace qn::setup;

std::string setupLibraryPath() {
    // A set, non-empty environment value wins; an empty one falls back to the driver's directory.
    const char *chosen = std::getenv("QUILLNET_SETUP");
    if (chosen && *chosen)
        return chosen;
    return qn::driverDirectory() + "/" + kSetupLibraryName;
}

namespace {

// Loaded once and kept: a user interface library is never unloaded from a running host.
ConnectPromptFn connectPrompt() {
    // A function-local static, so the lambda runs once; a failed dlopen or dlsym leaves a null
    // entry, and later calls return false without trying again.
    static ConnectPromptFn entry = [] {
        void *lib = dlopen(setupLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        return lib ? reinterpret_cast<ConnectPromptFn>(dlsym(lib, kConnectPromptEntry)) : nullptr;
    }();
    return entry;
}

} // namespace

bool promptForConnection(void *window, const std::string &input, Connection &conn, PromptValues &values) {
    const ConnectPromptFn show = connectPrompt();
    if (!show)
        return false;
    auto *record = new (std::nothrow) SetupRecord;
    if (!record)
        return false;
    std::memset(record, 0, sizeof *record);
    record->parentWindow = window;
    record->set(kDsn, conn.dsn, false);
    // strncpy writes at most one byte short of each array, so the zeroing above keeps a terminator
    // at its end.
    std::strncpy(record->openingName, conn.dsn.c_str(), sizeof record->openingName - 1);
    std::strncpy(record->driver, conn.driver.c_str(), sizeof record->driver - 1);
    const struct {
        const char *keyword;
        Slot slot;
        const std::string &value;
    } fields[] = {{"QNETDSN", kServerDsn, conn.serverDsn},       {"QNETSRV", kNetworkAddr, conn.networkAddr},
                  {"QNETIP", kStoredIp, conn.storedIp},          {"QNETPORT", kPort, conn.port},
                  {"QNETENCR", kEncryption, conn.encryption},    {"QNETTO", kTimeout, conn.timeout},
                  {"QNETGETD", kAllowGetData, values.allowGetData}, {"QNETDD", kAllowDataDict, values.allowDataDict},
                  {"UID", kUid, values.user},                    {"PWD", kPwd, values.password}};
    std::string ignored;
    // The keyword's value found in input is thrown away; its presence alone decides whether the
    // slot is set with the third argument true.
    for (const auto &f : fields)
        if (findKeyword(input, f.keyword, ignored))
            record->set(f.slot, f.value, true);
    const bool ok = show(window, record) == 1;
    if (ok) {
        conn.serverDsn = record->get(kServerDsn);
        conn.serverName = record->get(kServerName);
        conn.networkAddr = record->get(kNetworkAddr);
        conn.port = record->get(kPort);
        // A kTryIp value starting with 'N' turns tryIp off; any other value, empty included, turns
        // it on, and storedIp is kept only while it is on.
        conn.tryIp = record->get(kTryIp).rfind('N', 0) != 0;
        conn.storedIp = conn.tryIp ? record->get(kStoredIp) : std::string();
        conn.encryption = record->get(kEncryption);
        conn.timeout = record->get(kTimeout);
        values.user = record->get(kUid);
        values.password = record->get(kPwd);
    }
    delete record;
    return ok;
}

} // namespace qn::odbc
