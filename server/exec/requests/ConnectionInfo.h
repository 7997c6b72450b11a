#pragma once
// The function bitmap and info block sent after a successful connect, and the
// information calls that reach the server.
#include <array>
#include <string>
#include <cstdint>
#include <vector>

#include "ExecSession.h"

namespace qn::exec {

std::array<uint8_t, 100> functionBitmap(ExecSession& session);
std::array<uint8_t, 76> infoBlock(ExecSession& session);
// Appends what the granted options ask for after a connect.
void writeConnectBlocks(ExecSession& session, ItemWriter& out);
// Information types whose answer is a handle or a pointer of the server.
bool infoTypeRefused(int16_t infoType);

}  // namespace qn::exec

namespace qn::exec {
// The pairs of a forwarded connection string that the server applies: the data source,
// the credentials and the `forwardable` keywords; `refused` names the first other keyword
// (the text is then empty).
struct FilteredString {
  std::string text;
  std::string refused;
};
FilteredString filterConnectionString(const std::string& input, const std::vector<std::string>& forwardable = {});
// The "key=value" pieces of a connection string; ';' inside braces does not split.
std::vector<std::string> connectionStringPairs(const std::string& input);
// The forwarded string as the back end gets it, with the keywords the named data source
// accepts; empty with an error queued when a keyword is refused.
std::string filterForwarded(ExecSession& s, const std::string& input, ErrorQueue& errors);
// The data source names (DSN values, braces removed) of a connection string.
std::vector<std::string> dataSourceNames(const std::string& filtered);
}  // namespace qn::exec
