#pragma once
// One run of the picture transfer: connect, change into the picture directory, upload or
// delete the files of the five slots, log off. It reports status lines, progress and the
// errors to show; the FTP window and the command line present them.

#include "FtpClient.h"

#include <QObject>
#include <QString>

#include <array>

namespace gw {

inline constexpr const char* UploadImagesMode = "UploadImages";
inline constexpr const char* RemoveImagesMode = "RemoveImages";

// The directory changed into: "" when `auctionDir` is empty, else "./" or "/" + auctionDir.
QString ftpRemoteDirectory(const QString& auctionDir, bool uploadRelative);
// The name a slot's file has on the server: the text after the last "\" or "/", trimmed.
QString ftpRemoteFileName(const QString& localPath);

struct FtpTransferInput {
    QString mode;                     // "UploadImages", "RemoveImages"; else connect and log off
    std::array<QString, 6> files;     // slots 1..5; empty ones are skipped
    FtpSettings settings;
    QString auctionDir;
    bool uploadRelative = true;
};

// The FTP settings as the program holds them (copies and the stored Passive and TLS keys).
FtpSettings ftpSettingsFromProgram();
// The input for `mode` from the program-wide values (PictureFiles, AuctionDir...).
FtpTransferInput ftpInputFromProgram(const QString& mode);

enum class FtpRunEnd {
    Finished,          // logged off
    ConnectFailed,     // "Unable to establish connection."
};

class FtpTransfer : public QObject {
    Q_OBJECT
public:
    explicit FtpTransfer(QObject* parent = nullptr);

    // Runs the whole transfer; returns when it is over (events are processed meanwhile).
    FtpRunEnd run(const FtpTransferInput& input);
    // Cancels the operation under way; the run goes on with its next step.
    void abort();
    // Cancels the operation under way and skips the remaining files; the run logs off.
    void stop();
    bool stopped() const { return stopping_; }
    // The last error code reported during the run (25751 excepted), 0 when none.
    int errorFlag() const { return errorFlag_; }
    // Files that were not stored or deleted.
    int failures() const { return failures_; }
    FtpClient& client() { return client_; }

signals:
    void statusLine(const QString& text);
    void progress(int percent);
    // A code whose message is to be shown (never in remove mode, never 25751).
    void showError(int code);

private:
    void onError(int code);

    FtpClient client_;
    QString mode_;
    int errorFlag_ = 0;
    int failures_ = 0;
    bool aborting_ = false;
    bool stopping_ = false;
};

} // namespace gw
