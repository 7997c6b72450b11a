/*
 * Turns a ConfigDSN attribute list into a SetupRecord and names the keys of a data source section.
 * parseAttributes walks the list, slotOfKeyword maps each keyword to a Slot without regard to
 * case, and SetupRecord::set stores the value marked as given. kWriteOrder pairs thirteen slots
 * with their key names; DSN and BulkRowset are parsed but are not in it.
 */
#include "Attributes.h"

#include <strings.h>

#include <cstring>

namespace qn::setup {

// Entries are written in this sequence, so the order here is the order of the keys in the section;
// the size must match the header's extern declaration.
const KeyOrder kWriteOrder[13] = {
    {"Description", kDescription}, {"ServerDSN", kServerDsn},   {"ServerPort", kPort},
    {"ServerName", kServerName},   {"NetworkAddr", kNetworkAddr}, {"StoredIP", kStoredIp},
    {"Timeout", kTimeout},         {"UID", kUid},               {"PWD", kPwd},
    {"TryIP", kTryIp},             {"Encryption", kEncryption}, {"AllowGetData", kAllowGetData},
    {"AllowDataDict", kAllowDataDict},
};

int slotOfKeyword(const std::string &keyword) {
    static const struct {
        const char *name;
        Slot slot;
    } keywords[] = {{"DSN", kDsn},
                    {"DESC", kDescription},
                    {"Description", kDescription},
                    {"ServerDSN", kServerDsn},
                    {"ServerPort", kPort},
                    {"NetworkAddr", kNetworkAddr},
                    {"Timeout", kTimeout},
                    {"ServerName", kServerName},
                    {"StoredIP", kStoredIp},
                    {"TryIP", kTryIp},
                    {"UID", kUid},
                    {"PWD", kPwd},
                    {"Encryption", kEncryption},
                    {"AllowGetData", kAllowGetData},
                    {"AllowDataDict", kAllowDataDict},
                    {"BulkRowset", kBulkRowset}};
    // A keyword of 16 or more characters returns -1 without searching, so "ServerDSNXXXXXXXX" (17
    // characters) is ignored.
    if (keyword.size() >= 16)
        return -1;
    for (const auto &k : keywords)
        if (strcasecmp(k.name, keyword.c_str()) == 0)
            return k.slot;
    return -1;
}

void parseAttributes(const char *attributes, SetupRecord &record) {
    if (!attributes)
        return;
    // Each entry ends at its own zero byte; the loop stops at the empty entry made by the second
    // zero of the terminating pair.
    for (const char *p = attributes; *p; p += std::strlen(p) + 1) {
        const char *eq = std::strchr(p, '=');
        if (!eq)
            continue;
        // The keyword is the text before the first '=', so "PWD=a=b" stores "a=b"; an entry with
        // no '=' was skipped above.
        const int slot = slotOfKeyword(std::string(p, static_cast<std::size_t>(eq - p)));
        if (slot >= 0)
            record.set(static_cast<Slot>(slot), eq + 1, true);
    }
}

} // namespace qn::setup
