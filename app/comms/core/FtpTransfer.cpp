/*
 * Drives one picture transfer over the owned FTP client. `run` connects with the given settings,
 * enters the picture directory, and stores or deletes the files of slots 1..5 one at a time, then
 * logs off, emitting status lines as it goes. The client's error signal reaches `onError`, which
 * records the code and decides whether a message is to be shown. `abort` and `stop` are called
 * from outside while `run` is still processing events. The flags `aborting_` and `stopping_` are
 * shared by those calls and the loop, so `run` resets them at its start and around each file.
 */
#include "FtpTransfer.h"

#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

namespace gw {

// With `uploadRelative`, "pics/" gives "./pics/", otherwise "/pics/". An empty directory yields
// "", which tells `run` to stay in the login directory.
QString ftpRemoteDirectory(const QString& auctionDir, bool uploadRelative)
{
    if (auctionDir.isEmpty())
        return QString();
    return (uploadRelative ? QStringLiteral("./") : QStringLiteral("/")) + auctionDir;
}

QString ftpRemoteFileName(const QString& localPath)
{
    const QString t = localPath.trimmed();
    // Both separators are searched so Windows and Unix paths work: "C:\pics\a.jpg" gives cut 7 and
    // "a.jpg". With no separator both searches return -1, and mid(0) keeps the whole trimmed text.
    const qsizetype cut = std::max(t.lastIndexOf(QLatin1Char('\\')), t.lastIndexOf(QLatin1Char('/')));
    return t.mid(cut + 1).trimmed();
}

FtpSettings ftpSettingsFromProgram()
{
    const ProgramValues& v = values();
    FtpSettings s;
    s.host = v.RemoteHost.trimmed();
    s.port = v.RemotePort;
    s.userName = v.FTPUserid.trimmed();
    s.password = v.FTPPassword.trimmed();
    // Only a stored 1 turns passive mode or TLS on; a missing key reads as 0.
    s.passive = readWhole(keys::Passive).value_or(0) == 1;
    s.secure = readWhole(keys::FTPSecure).value_or(0) == 1;
    s.caFile = readSetting(keys::FTPCAFile);
    return s;
}

FtpTransferInput ftpInputFromProgram(const QString& mode)
{
    const ProgramValues& v = values();
    FtpTransferInput in;
    in.mode = mode;
    in.files = v.PictureFiles;
    in.settings = ftpSettingsFromProgram();
    in.auctionDir = v.AuctionDir;
    in.uploadRelative = v.UploadRelative;
    return in;
}

FtpTransfer::FtpTransfer(QObject* parent) : QObject(parent)
{
    // The client's progress signal is forwarded unchanged, signal to signal.
    connect(&client_, &FtpClient::error, this, &FtpTransfer::onError);
    connect(&client_, &FtpClient::progress, this, &FtpTransfer::progress);
}

void FtpTransfer::onError(int code)
{
    // Code 25751 is dropped before `errorFlag_` is set, so it neither counts as an error nor shows
    // a message.
    if (code == ftpcode::AccessFile)
        return;
    errorFlag_ = code;
    // A cancel that this object requested still sets `errorFlag_`, but no message is shown for it.
    if (aborting_ && code == ftpcode::Cancelled)
        return; // the seller asked for it
    if (mode_ != QLatin1String(RemoveImagesMode))
        emit showError(code);
}

void FtpTransfer::abort()
{
    // Returns early when the client is idle, so `aborting_` is not left set for a later, unrelated
    // error.
    if (!client_.isBusy())
        return;
    aborting_ = true;
    client_.cancel();
}

void FtpTransfer::stop()
{
    // This flag is set even when nothing is busy, so `run` skips every remaining file. Only the
    // next `run` clears it.
    stopping_ = true;
    abort();
}

FtpRunEnd FtpTransfer::run(const FtpTransferInput& in)
{
    stopping_ = false;
    mode_ = in.mode;
    errorFlag_ = 0;
    failures_ = 0;
    const QString host = in.settings.host.trimmed();
    emit statusLine(QStringLiteral("Connecting to ") + host);
    // A failure reported through the error signal during the connect also counts, even when
    // `connectToHost` itself returned Ok.
    if (client_.connectToHost(in.settings) != ftpcode::Ok || errorFlag_ != 0) {
        emit statusLine(QStringLiteral("Unable to establish connection."));
        client_.disconnectFromHost();
        return FtpRunEnd::ConnectFailed;
    }
    emit statusLine(QStringLiteral("Connected."));

    const bool upload = in.mode == QLatin1String(UploadImagesMode);
    const bool remove = in.mode == QLatin1String(RemoveImagesMode);
    if (upload || remove) {
        const QString dir = ftpRemoteDirectory(in.auctionDir, in.uploadRelative);
        // A directory that cannot be entered stops the files: they would land in (or be
        // deleted from) the wrong folder.
        bool inPlace = true;
        if (!dir.isEmpty() && client_.changeDirectory(dir) != ftpcode::Ok) {
            emit statusLine(QStringLiteral("Unable to change into directory ") + dir + QLatin1Char('.'));
            inPlace = false;
        }
        const QString where = in.auctionDir.isEmpty() ? QString()
                              : in.uploadRelative     ? QStringLiteral("Relative")
                                                      : QStringLiteral("Absolute");
        // Slot 0 of the six-element array is never read; files live in slots 1..5.
        for (int i = 1; i <= 5; ++i) {
            const QString& local = in.files[static_cast<std::size_t>(i)];
            if (local.isEmpty())
                continue;
            const QString name = ftpRemoteFileName(local);
            // Skipped files still count as failures, so `failures()` covers files that were never
            // attempted.
            if (!inPlace || stopping_) {
                ++failures_;
                continue;
            }
            // Cleared per file, so an abort cancels only the operation under way; the loop then
            // moves on to the next slot.
            aborting_ = false;
            int code = ftpcode::Ok;
            if (upload) {
                emit statusLine(QStringLiteral("Transferring Image file ") + local + QStringLiteral(" to FTP Host: ") + host
                                + QStringLiteral(" into ") + where + QStringLiteral(" path ") + in.auctionDir + name);
                code = client_.store(local.trimmed(), name);
            } else {
                emit statusLine(QStringLiteral("Deleting Image file ") + in.auctionDir + name + QStringLiteral(" from FTP Host ")
                                + host);
                code = client_.remove(name);
            }
            if (code == ftpcode::Ok)
                continue;
            // In remove mode a file that is already missing is reported and counted as done, not
            // as a failure.
            if (remove && code == ftpcode::AccessFile) {
                emit statusLine(QStringLiteral("Not found: ") + name); // already gone
                continue;
            }
            ++failures_;
            if (aborting_ && code == ftpcode::Cancelled)
                emit statusLine(QStringLiteral("Aborted: ") + name);
            else
                emit statusLine(QStringLiteral("Failed: ") + name + QStringLiteral(" (") + ftpCodeText(code)
                                + QLatin1Char(')'));
        }
        aborting_ = false;
    }
    client_.disconnectFromHost();
    emit statusLine(QStringLiteral("Logging off.  Bye!"));
    return FtpRunEnd::Finished;
}

} // namespace gw
