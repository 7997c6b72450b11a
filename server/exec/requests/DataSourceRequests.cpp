// The server's data source list (request 57) and browsing (request 55): which data
// sources a client may reach, and the questions a browse asks until it can connect.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "ExecSession.h"
#include "requests/ConnectionInfo.h"

namespace qn::exec {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

std::string keyOf(const std::string& pair) {
  std::string k = pair.substr(0, pair.find('='));
  k.erase(0, k.find_first_not_of(' '));
  k.erase(k.find_last_not_of(' ') + 1);
  return upper(k);
}

// The value of `key` in a "KEY=value;..." string (keys without regard to case).
std::string pairValue(const std::string& text, const char* key) {
  for (const std::string& pair : connectionStringPairs(text))
    if (pair.find('=') != std::string::npos && keyOf(pair) == key) return pair.substr(pair.find('=') + 1);
  return {};
}

std::string unbraced(std::string s) {
  if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

std::vector<std::string> reachableDataSources(ExecSession& s, const std::string& driver) {
  std::vector<std::string> names;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
    SQLCHAR description[256] = {};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLRETURN rc = SQLDataSources(s.backend().env(), direction, name, sizeof name, &nameLength, description,
                                  sizeof description, &descriptionLength);
    if (!backend::succeeded(rc)) break;
    direction = SQL_FETCH_NEXT;
    const std::string n(reinterpret_cast<char*>(name));
    const std::string d(reinterpret_cast<char*>(description));
    if (n.empty() || n.size() > 35 || !s.exposes(n)) continue;
    if (!driver.empty() && upper(d) != upper(unbraced(driver))) continue;
    names.push_back(n);
  }
  return names;
}

namespace {

int16_t dataSources(ExecSession& s, ItemReader& in, ItemWriter& out) {
  s.connectionErrors().clear();
  in.getString();
  in.getString();
  std::vector<uint8_t> slots;
  for (const std::string& n : reachableDataSources(s, std::string())) {
    uint8_t slot[36] = {};
    std::memcpy(slot, n.data(), n.size());
    slots.insert(slots.end(), slot, slot + 36);
  }
  // Blocks of ten names; the list ends at the first empty name.
  slots.resize((slots.size() / 360 + 1) * 360, 0);
  for (size_t at = 0; at < slots.size(); at += 360) out.putBinary(slots.data() + at, 360);
  return SQL_SUCCESS;
}

// The pairs a browse has gathered, later values replacing earlier ones. The driver and
// the driver's own keywords choose what the browse offers; they never reach a back end.
void gather(std::string& state, const std::string& input) {
  for (const std::string& pair : connectionStringPairs(input)) {
    if (pair.find('=') == std::string::npos) continue;
    const std::string key = keyOf(pair);
    if (key.empty() || key == "DRIVER" || key.rfind("QNET", 0) == 0) continue;
    std::string kept;
    for (const std::string& old : connectionStringPairs(state))
      if (!old.empty() && keyOf(old) != key) kept += old + ";";
    state = kept + pair + ";";
  }
}

// A data source the client may not reach looks exactly like one that does not exist.
int16_t refuse(ErrorQueue& errors) {
  return ExecSession::fail(errors, "IM002", "Data source name not found and no default driver specified.");
}

int16_t answer(ItemWriter& out, int16_t code, const std::string& text, const OutArea& area) {
  const int64_t room = area.present ? int64_t(area.capacity) : 0;
  out.putScrambled(room > 0 ? text.substr(0, size_t(room - 1)) : std::string());
  out.putShort(int16_t(std::min<size_t>(text.size(), 32767)));
  return code;
}

int16_t browseConnect(ExecSession& s, ItemReader& in, ItemWriter& out) {
  ErrorQueue& errors = s.connectionErrors();
  errors.clear();
  const std::string raw = in.getScrambled().value_or("");
  in.getShort();
  const OutArea area = in.getOut(tag::OutString);
  in.getShort();
  in.getOut(tag::OutShort);
  if (!s.backend().ready()) return ExecSession::fail(errors, "S1001", "Unable to allocate a connection.");
  if (s.backend().connected()) return ExecSession::fail(errors, "08002", "Connection in use.");
  std::string& state = s.browseState();
  gather(state, raw);
  const std::string driver = pairValue(raw, "DRIVER");
  const std::string dsn = unbraced(pairValue(state, "DSN"));
  if (dsn.empty()) {
    std::string list;
    for (const std::string& n : reachableDataSources(s, driver)) list += (list.empty() ? "" : ",") + n;
    if (list.empty()) return refuse(errors);
    return answer(out, SQL_NEED_DATA, "QNETDSN:Server Data Source={" + list + "}", area);
  }
  const auto names = reachableDataSources(s, std::string());
  if (std::find(names.begin(), names.end(), dsn) == names.end() || !s.admits(dsn)) {
    state.clear();
    return refuse(errors);
  }
  // What reaches the back end follows the server's forwarding rules for that data source.
  const std::string filtered = filterForwarded(s, state, errors);
  if (!errors.empty()) {
    state.clear();
    return SQL_ERROR;
  }
  const int16_t code = s.recordConnection(s.backend().driverConnect(filtered, s.limits().wideConnect));
  if (!backend::succeeded(code)) {
    const bool refused = !errors.empty() && errors.front().state == "28000";
    if (refused && pairValue(state, "UID").empty()) {
      errors.clear();
      return answer(out, SQL_NEED_DATA, "UID:Login ID=?;PWD:Password=?", area);
    }
    state.clear();
    return code;
  }
  std::string result = "DSN=" + dsn + ";";
  if (!pairValue(state, "UID").empty()) result += "UID=" + pairValue(state, "UID") + ";";
  state.clear();
  answer(out, code, result, area);
  writeConnectBlocks(s, out);
  return code;
}

}  // namespace

void registerDataSourceRequests(std::map<int, RequestFn>& t) {
  t[55] = browseConnect;
  t[57] = dataSources;
}

}  // namespace qn::exec
