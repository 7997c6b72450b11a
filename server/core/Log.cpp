/*
 * Holds one process-wide log threshold, turns level names into levels, and writes each line that
 * passes the threshold to stderr under a lock, so lines from several threads never interleave.
 */
#include "Log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace qn::server {
namespace {
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};
// Indexed by the LogLevel value, so this order must match the enum: Error is 0 and Debug is 3.
const char* const kNames[] = {"error", "warning", "info", "debug"};
}  // namespace

void setLogLevel(LogLevel level) { g_level.store(static_cast<int>(level)); }

// A line passes when its value is at most the threshold: at Info, Debug (3) is dropped.
bool logEnabled(LogLevel level) { return static_cast<int>(level) <= g_level.load(); }

bool parseLogLevel(const std::string& text, LogLevel& out) {
    std::string t = text;
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Matches on lower case, so "Warning" equals kNames[1] and gives LogLevel::Warning; on no
    // match `out` is left unchanged.
    for (int i = 0; i < 4; ++i) {
        if (t == kNames[i]) {
            out = static_cast<LogLevel>(i);
            return true;
        }
    }
    return false;
}

void logAt(LogLevel level, const std::string& line) {
    if (!logEnabled(level)) return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // Warnings and errors say so, so that a grep finds them.
    if (level <= LogLevel::Warning) {
        std::fprintf(stderr, "quillnet-server: %s: %s\n", kNames[static_cast<int>(level)],
                     line.c_str());
    } else {
        std::fprintf(stderr, "quillnet-server: %s\n", line.c_str());
    }
    std::fflush(stderr);
}

}  // namespace qn::server
