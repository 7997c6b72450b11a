#pragma once
// The FTP client: the operations the picture transfer needs (connect, change directory,
// store, delete, cancel, disconnect) over libcurl, each run on a worker thread while the
// calling thread keeps processing its events, so a window stays responsive and its Abort
// button works. One connection is kept open between operations.
//
// A stored file is written under a temporary name in the target directory and renamed to its
// final name once complete, so a cancelled or broken upload never leaves a partial file under
// the final name. Failures are reported by error() with a code of FtpCodes.h and returned.

#include "FtpCodes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace gw {

struct FtpSettings {
    QString host;
    QString port;            // as stored; blank or not a port number is refused (25707)
    QString userName;
    QString password;
    bool passive = false;    // else active mode (PORT/EPRT)
    bool secure = false;     // explicit TLS (AUTH TLS) for control and data; refused when not offered
    QString caFile;          // empty: the system's certificate store
    int timeoutMs = 60000;   // connection, each server answer, and a stalled transfer
};

// The wire form of a directory typed as "./pics/" or "/pics/": its segments, without "." and
// empty ones; backslashes count as separators.
struct FtpPath {
    bool absolute = false;
    QStringList segments;
    bool isLoginDirectory() const { return !absolute && segments.isEmpty(); }
};
FtpPath parseFtpDirectory(const QString& text);

struct FtpOp; // one operation's state, shared with its worker thread

class FtpClient : public QObject {
    Q_OBJECT
public:
    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override; // cancels a running operation, waits for it and disconnects

    // Each returns 0 or a code of the table; a failure is also reported through error().
    int connectToHost(const FtpSettings& settings);
    // The directory later names are taken in; the login directory when `dir` has no segments
    // and is relative.
    int changeDirectory(const QString& dir);
    int store(const QString& localPath, const QString& remoteName);
    int remove(const QString& remoteName);
    void disconnectFromHost();

    // Ends the running operation at once; it returns 25731.
    void cancel();
    bool isBusy() const { return busy_; }
    bool isConnected() const { return connected_; }
    // The last reply code of the server (e.g. 550), 0 when none was read.
    int lastReplyCode() const { return lastReply_; }
    // The name a file is written under before it is renamed (exposed for tests).
    static QString temporaryName(const QString& remoteName, const QString& tag);

signals:
    void error(int code);
    void progress(int percent);

private:
    int run(const std::shared_ptr<FtpOp>& op, bool reportFailure = true);
    int fail(int code);
    QByteArray urlFor(const QString& fileName) const;

    void* easy_ = nullptr;  // CURL*
    void* multi_ = nullptr; // CURLM*: holds the open connection between operations
    FtpSettings settings_;
    FtpPath dir_;
    bool connected_ = false;
    bool busy_ = false;
    int lastReply_ = 0;
    std::shared_ptr<FtpOp> op_;
};

} // namespace gw
