#pragma once
// Whether a file exists, with the run-time error a failing test raises: 52 "Bad file name or
// number" (a name the system cannot take), 53 "File not found" (a name with HTML marks, which
// cannot stand in a listing's attribute), 75 "Path/File access error" (anything else).

#include <QString>

namespace gw {

enum class Probe { Exists, Missing, Error };

struct ProbeResult {
    Probe probe = Probe::Missing;
    long error = 0;
};

namespace fileerr {
inline constexpr long BadFileName = 52;
inline constexpr long FileNotFound = 53;
inline constexpr long PathFileAccess = 75;
inline constexpr long PathNotFound = 76;
} // namespace fileerr

// A directory counts as missing. `rejectMarkup`: names holding < > or " raise 53.
ProbeResult probeFile(const QString& path, bool rejectMarkup = false);

} // namespace gw
