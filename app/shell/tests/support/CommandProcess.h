#pragma once
// Runs gavwis2 (or another program) as a real process with no display at all, as a script
// on a server would, and collects what it printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace gw::test {

struct CommandResult {
    int exitCode = -1;  // -1: did not finish in time; -2: crashed
    QString out;
    QString err;
};

inline CommandResult runWithoutDisplay(const QString& program, const QStringList& args,
                                       const QString& settingsFile, const QString& workDir = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("GW_SETTINGS_FILE", settingsFile);
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    CommandResult r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace gw::test
