/*
 * Checks the FTP settings and the picture paths before an upload or removal, builds the warning
 * texts, and fills PictureFiles slots 1 to 3 of the program values from the three picture fields.
 * Both prepare functions first clear slots 1 to 5, then fill them, then run the shared settings
 * check. That check prompts and then opens the options. A false return tells the caller to stop.
 */
#include "FtpCallers.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QFileInfo>

namespace gw {

// Checked in a fixed order: host, port, user, password, then the web root location in ImageLoc;
// only the first blank one is reported.
FtpMissing ftpMissingSetting()
{
    const ProgramValues& v = values();
    if (v.RemoteHost.trimmed().isEmpty())
        return FtpMissing::Host;
    if (v.RemotePort.trimmed().isEmpty())
        return FtpMissing::Port;
    if (v.FTPUserid.trimmed().isEmpty())
        return FtpMissing::User;
    if (v.FTPPassword.trimmed().isEmpty())
        return FtpMissing::Password;
    if (v.ImageLoc.trimmed().isEmpty())
        return FtpMissing::WebRoot;
    return FtpMissing::None;
}

QString ftpMissingText(FtpMissing missing, const QString& noun)
{
    // Appended to the user, password and web-root texts, so "User" with "images" ends in
    // "uploading images.  Please supply on the Options panel under the ISP Properties tab."; the
    // host and port texts end with a plain full stop.
    const QString tab = QStringLiteral(".  Please supply on the Options panel under the ISP Properties tab.");
    switch (missing) {
    case FtpMissing::None: return QString();
    case FtpMissing::Host:
        return QStringLiteral("A Remote Host must be specified on the options screen before uploading ") + noun + u'.';
    case FtpMissing::Port:
        return QStringLiteral("A Remote Port must be specified on the options screen before uploading ") + noun + u'.';
    case FtpMissing::User: return QStringLiteral("An FTP Userid must be specified before uploading ") + noun + tab;
    case FtpMissing::Password: return QStringLiteral("An FTP Password must be specified before uploading ") + noun + tab;
    case FtpMissing::WebRoot:
        return QStringLiteral("A Web Root Location must be specified before uploading ") + noun + tab;
    }
    // Reached only for a value outside the named enumerators.
    return QString();
}

QString missingPictureText(const std::array<QString, 3>& pictures)
{
    for (const QString& p : pictures) {
        const QString t = p.trimmed();
        if (!t.isEmpty() && !QFileInfo(t).isFile())
            return QStringLiteral("Can't find graphic file: ") + t + QStringLiteral(". Upload not performed.");
    }
    return QString();
}

namespace {
bool settingsPresent(const std::function<void()>& openOptions)
{
    const FtpMissing m = ftpMissingSetting();
    if (m == FtpMissing::None)
        return true;
    // Always uses the "images" noun, so both prepare functions show the image texts.
    prompt().message(ftpMissingText(m, QStringLiteral("images")), QString::fromLatin1(MissingInformationCaption),
                     PromptIcon::Warning, PromptButtons::Ok);
    if (openOptions)
        openOptions();
    return false;
}
} // namespace

bool prepareImageUpload(const std::array<QString, 3>& pictures, const std::function<void()>& openOptions)
{
    ProgramValues& v = values();
    // Slots 4 and 5 are cleared as well, so nothing from an earlier run reaches the window.
    for (int i = 1; i <= 5; ++i)
        v.PictureFiles[static_cast<std::size_t>(i)].clear();
    for (std::size_t i = 0; i < 3; ++i) {
        const QString t = pictures[i].trimmed();
        if (t.isEmpty())
            continue;
        if (!QFileInfo(t).isFile()) {
            prompt().message(QStringLiteral("Can't find graphic file: ") + t + QStringLiteral(". Upload not performed."));
            return false;
        }
        // Field i goes to slot i + 1 untrimmed, and the trimmed copy serves only for the test. A
        // missing file returns before the settings check and leaves the earlier slots filled.
        v.PictureFiles[i + 1] = pictures[i];
    }
    return settingsPresent(openOptions);
}

bool prepareImageRemoval(const std::array<QString, 3>& pictures, const std::function<void()>& openOptions)
{
    ProgramValues& v = values();
    for (int i = 1; i <= 5; ++i)
        v.PictureFiles[static_cast<std::size_t>(i)].clear();
    for (std::size_t i = 0; i < 3; ++i)
        if (!pictures[i].trimmed().isEmpty())
            v.PictureFiles[i + 1] = pictures[i];
    return settingsPresent(openOptions);
}

} // namespace gw
