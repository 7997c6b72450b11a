#pragma once
#include <string>

namespace qn::server {

enum class LogLevel { Error, Warning, Info, Debug };

// Lines above this level are dropped; Info unless set.
void setLogLevel(LogLevel level);
bool logEnabled(LogLevel level);
// "error", "warning", "info" or "debug", any case.
bool parseLogLevel(const std::string& text, LogLevel& out);

// One line to stderr, whole lines even when connections log at the same time.
void logAt(LogLevel level, const std::string& line);
inline void logLine(const std::string& line) { logAt(LogLevel::Info, line); }
inline void logWarning(const std::string& line) { logAt(LogLevel::Warning, line); }
inline void logError(const std::string& line) { logAt(LogLevel::Error, line); }
inline void logDebug(const std::string& line) { logAt(LogLevel::Debug, line); }

}  // namespace qn::server
