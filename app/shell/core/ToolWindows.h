#pragma once
// What the about and calculator windows decide without a window.

#include <QSize>
#include <QString>
#include <QStringList>

namespace gw {

inline constexpr const char* SystemInfoUnavailableMessage = "System Information Is Unavailable At This Time";

// The first system-information tool found in the folders of `pathList` (PATH syntax), or
// empty. `candidates` are program names in order of preference.
QStringList systemInfoTools();
QString findSystemInfoTool(const QString& pathList, const QStringList& candidates = systemInfoTools());
// Starts the tool found on $PATH, or shows the unavailable message.
void startSystemInfo();

// The calculator control's size in a window of `window` pixels: 120 twips narrower and 400
// twips lower, never negative.
QSize calculatorControlSize(QSize window, double twipsPerPixel);

} // namespace gw
