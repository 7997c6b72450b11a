#pragma once
// Files replaced whole: the old file stays as it is until the new one is complete.

#include <QByteArray>
#include <QString>

#include <functional>

namespace gw {

// Writes `bytes` to `path` so that the old file stays whole until the new one is complete:
// a temporary file in the target's folder, flushed to disk, then renamed over the target.
// `beforeRename` (tests) runs between the two steps; returning false stops there as a crash
// would, leaving the target untouched. False on any failure. `durable` off skips the flushes
// to disk (a generated page that is made again at will): still whole or old, but only as
// safe against a power loss as the system's write-back allows.
bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         const std::function<bool()>& beforeRename = {}, bool durable = true);
void setThemesetWriteFaultHook(std::function<bool()> hook); // tests: applies to every rewrite

} // namespace gw
