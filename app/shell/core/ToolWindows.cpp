/*
 * Holds the decisions behind the about and calculator windows that need no window. A
 * system-information program is picked from a fixed list of names by scanning the folders of a
 * PATH-style string, then started through the shared prompt, with a message on any failure. The
 * calculator control's size is derived from the window size in pixels and a twips-per-pixel
 * factor.
 */
#include "ToolWindows.h"

#include "Prompt.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace gw {

QStringList systemInfoTools()
{
    return {QStringLiteral("hardinfo"), QStringLiteral("gnome-system-monitor"),
            QStringLiteral("plasma-systemmonitor"), QStringLiteral("ksysguard"),
            QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")};
}

// The candidate loop is outside the folder loop, so preference order beats folder order: a
// first-listed name found in a late folder wins over a later name in an early folder. Empty PATH
// entries are skipped, and an empty result means nothing matched.
QString findSystemInfoTool(const QString& pathList, const QStringList& candidates)
{
    const QStringList folders = pathList.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString& name : candidates)
        for (const QString& folder : folders) {
            const QFileInfo f(QDir(folder).filePath(name));
            if (f.isFile() && f.isExecutable())
                return f.absoluteFilePath();
        }
    return QString();
}

void startSystemInfo()
{
    const QString tool = findSystemInfoTool(qEnvironmentVariable("PATH"));
    // The message is shown both when no tool is found and when starting it fails.
    if (tool.isEmpty() || !prompt().startProgram(tool, {}))
        prompt().message(QLatin1String(SystemInfoUnavailableMessage));
}

QSize calculatorControlSize(QSize window, double twipsPerPixel)
{
    // A non-positive factor falls back to 15 twips per pixel, which is 96 dpi at 1440 twips per
    // inch. Example: a 300 x 400 window at 15 gives 300 - 8 by 400 - 27 (400/15 = 26.67 rounds to
    // 27), so 292 x 373.
    const double tpp = twipsPerPixel > 0 ? twipsPerPixel : 15.0;
    const int w = window.width() - static_cast<int>(std::lround(120.0 / tpp));
    const int h = window.height() - static_cast<int>(std::lround(400.0 / tpp));
    return QSize(std::max(0, w), std::max(0, h));
}

} // namespace gw
