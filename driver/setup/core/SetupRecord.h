// The record a data source setup or a connect prompt works on. The driver fills it for
// its connect prompt and hands it to the setup library, so its layout is plain data
// that both sides share without linking each other.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace qn::setup {

enum Slot : int {
    kDsn = 0,
    kDescription,
    kServerDsn,
    kPort,
    kNetworkAddr,
    kTimeout,
    kServerName,
    kStoredIp,
    kTryIp,
    kUid,
    kPwd,
    kEncryption,
    kAllowGetData,
    kAllowDataDict,
    kBulkRowset,
    kSlotCount
};

// Rows per block a data source without a BulkRowset key reads; 0 turns bulk reading off.
inline constexpr long kDefaultBulkRowset = 1000;

struct AttributeSlot {
    std::uint32_t given;
    char value[256];
};

struct SetupRecord {
    void *parentWindow;
    char driver[256];
    AttributeSlot attribute[kSlotCount];
    char openingName[36];
    std::uint32_t addFlag;
    std::uint32_t defaultFlag;
    std::uint32_t setupMode; // 1: ConfigDSN, 0: connect prompt

    std::string get(Slot s) const { return std::string(attribute[s].value, strnlen(attribute[s].value, 255)); }
    bool isGiven(Slot s) const { return attribute[s].given != 0; }
    // Sets a value cut at 255 bytes; `given` marks it as supplied by the caller.
    void set(Slot s, const std::string &v, bool given) {
        const std::size_t n = v.size() < 255 ? v.size() : 255;
        std::memcpy(attribute[s].value, v.data(), n);
        attribute[s].value[n] = 0;
        if (given)
            attribute[s].given = 1;
    }
};

// The connect prompt's entry in the setup library: 1 when the user chose OK.
using ConnectPromptFn = int (*)(void *window, SetupRecord *record);
inline constexpr const char *kConnectPromptEntry = "ConfigDlgProc";
inline constexpr const char *kSetupLibraryName = "libquillnetsetup.so";

} // namespace qn::setup
