/*
 * Keeps a numbered list of server names in an INI file through the ODBC installer's profile
 * functions. A list section holds Count and Server1 to ServerN, and each listed name is also a
 * section of its own with IP, Port, TryIP and Stored IP. Every read goes through readKey and every
 * write through writeKey, which refuses any path that is not absolute. Positions run from 1, and
 * count() reads the file again on each call, so the object keeps only the path. add and remove
 * keep the slots numbered without gaps.
 */
#include "ServerList.h"

#include "InstallerPaths.h"

#include <odbcinst.h>

#include <cstdlib>
#include <vector>

namespace qn::session {
namespace {

constexpr const char* kListSection = "QNET Servers";
// Room for a whole value: every value the list holds is a name, an address or a number.
constexpr int kValueRoom = 1024;

// For example, position 3 gives "Server3".
std::string slotKey(int position) { return "Server" + std::to_string(position); }

// Text that does not parse to 1 through 99999 counts as an empty list: "abc" and "-2" give 0.
// Since `end` is never checked, "12x" gives 12.
int toCount(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return v > 0 && v < 100000 ? static_cast<int>(v) : 0;
}

}  // namespace

std::string serverListPath() { return systemConfigFolder() + "/QUILLNET.INI"; }

ServerList::ServerList(std::string path) : path_(std::move(path)) {}

// The fallback comes back when the key is absent. Forcing the last byte to NUL means at most 1023
// characters are returned, even if the buffer was filled.
std::string ServerList::readKey(const std::string& name, const char* key,
                                const std::string& fallback) const {
    std::vector<char> buffer(kValueRoom, '\0');
    SQLGetPrivateProfileString(name.c_str(), key, fallback.c_str(), buffer.data(),
                               static_cast<int>(buffer.size()), path_.c_str());
    buffer.back() = '\0';
    return std::string(buffer.data());
}

bool ServerList::writeKey(const std::string& name, const char* key, const std::string& value) {
    // Any name but an absolute path is odbc.ini to the installer: never write there.
    if (path_.empty() || path_.front() != '/') return false;
    return SQLWritePrivateProfileString(name.c_str(), key, value.c_str(), path_.c_str()) != 0;
}

// A file without Count reads as "0", so the list is empty.
int ServerList::count() const { return toCount(readKey(kListSection, "Count", "0")); }

// An out-of-range position gives an empty name, just as an empty slot does.
std::string ServerList::nameAt(int position) const {
    if (position < 1 || position > count()) return {};
    return readKey(kListSection, slotKey(position).c_str());
}

// The lowest matching position wins when a name appears twice. 0 means the name is absent.
int ServerList::positionOf(const std::string& name) const {
    const int n = count();
    for (int i = 1; i <= n; ++i) {
        if (readKey(kListSection, slotKey(i).c_str()) == name) return i;
    }
    return 0;
}

// The new name is not checked against existing ones. The result is 0 if either write fails. A
// failed Count write leaves the new slot beyond Count, where it is not seen.
int ServerList::add(const std::string& name) {
    const int position = count() + 1;
    // The slot first: a list whose Count is written last never names an empty slot.
    if (!writeKey(kListSection, slotKey(position).c_str(), name)) return 0;
    if (!writeKey(kListSection, "Count", std::to_string(position))) return 0;
    return position;
}

bool ServerList::rename(int position, const std::string& newName) {
    if (position < 1 || position > count()) return false;
    return writeKey(kListSection, slotKey(position).c_str(), newName);
}

// The last name moves into the vacated slot, so order is not kept: removing A from A, B, C leaves
// C, B. The server's own section stays in the file.
bool ServerList::remove(const std::string& name) {
    const int position = positionOf(name);
    if (position == 0) return false;
    const int n = count();
    if (position != n && !writeKey(kListSection, slotKey(position).c_str(), nameAt(n))) {
        return false;
    }
    if (!writeKey(kListSection, "Count", std::to_string(n - 1))) return false;
    // The vacated last slot is dropped so the file holds no stale name.
    SQLWritePrivateProfileString(kListSection, slotKey(n).c_str(), nullptr, path_.c_str());
    return true;
}

// The port must match as text exactly. Either the IP or the Stored IP may match the address, and
// the first listed match is returned.
std::string ServerList::findByAddress(const std::string& address,
                                      const std::string& portText) const {
    // An empty address would match every definition without a stored address.
    if (address.empty()) return {};
    const int n = count();
    for (int i = 1; i <= n; ++i) {
        const std::string name = readKey(kListSection, slotKey(i).c_str());
        if (name.empty() || readKey(name, "Port") != portText) continue;
        if (readKey(name, "IP") == address || readKey(name, "Stored IP") == address) return name;
    }
    return {};
}

// Keys missing from the section come back empty.
ServerDefinition ServerList::definition(const std::string& name) const {
    ServerDefinition d;
    d.ip = readKey(name, "IP");
    d.port = readKey(name, "Port");
    d.tryIP = readKey(name, "TryIP");
    d.storedIP = readKey(name, "Stored IP");
    return d;
}

// The writes stop at the first failure, in the order IP, TryIP, Port, Stored IP. Keys written
// before the failure stay in the file.
bool ServerList::writeDefinition(const std::string& name, const ServerDefinition& d) {
    return writeKey(name, "IP", d.ip) && writeKey(name, "TryIP", d.tryIP) &&
           writeKey(name, "Port", d.port) && writeKey(name, "Stored IP", d.storedIP);
}

}  // namespace qn::session
