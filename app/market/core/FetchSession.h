#pragma once
// One window fetch as the "Loading Web Page" window runs it, without the window: the proxy
// and user agent from the settings, the status lines, Abort, and the result. The window binds
// its list and button to it; the windowless runner drives it in a local event loop.

#include "FetchClient.h"
#include "FetchPage.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QTimer;

namespace gw {

struct FetchTimings {
    int settleMs = 3000;      // the wait after "Attempting to make connection..."
    int abortLingerMs = 3000; // "Aborting connection..." stays this long before the end
};

class FetchSession : public QObject {
    Q_OBJECT
public:
    // Reads NewCat now (the user agent is fixed when the window is created).
    explicit FetchSession(QString address, FetchTimings timings = {}, QObject* parent = nullptr);
    ~FetchSession() override;

    const QString& userAgent() const { return userAgent_; }

    // Reads the proxy settings and starts. A proxy port that is not a number (or not a port)
    // shows the standard error box and starts nothing: startFailed() follows and the session
    // waits for abort().
    void begin();
    // Abort, the close box or Ctrl+C: the transfer ends at once, the result is empty.
    // `linger` keeps "Aborting connection..." on screen for abortLingerMs before ended().
    void abort(bool linger = true);

    bool isEnded() const { return ended_; }
    const FetchResult& result() const { return result_; }
    const QStringList& statusLines() const { return lines_; }

signals:
    void statusLine(const QString& line);
    void event(const gw::FetchEvent& event);
    void startFailed(const QString& error);
    void ended();

private:
    void report(const FetchEvent& e);
    void onClientEvent(const FetchEvent& e);
    void startTransfer();
    void finish();

    QString address_;
    FetchTimings timings_;
    QString userAgent_;
    FetchClientSettings settings_;
    FetchClient client_;
    std::unique_ptr<QTemporaryDir> folder_;
    QTimer* settle_ = nullptr;
    QStringList lines_;
    FetchResult result_;
    bool began_ = false;
    bool busy_ = false;
    bool aborted_ = false;
    bool ended_ = false;
};

// The proxy port setting as a port: a whole number 0..65535 (blanks allowed). On failure
// `errorNumber`/`errorText` are the standard error box's (13 "Type mismatch", 6 "Overflow").
bool parseProxyPort(const QString& text, quint16& port, long& errorNumber, QString& errorText);

} // namespace gw
