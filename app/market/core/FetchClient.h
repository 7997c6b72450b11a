#pragma once
// Our small HTTP client over libcurl. It runs each transfer on a worker thread (curl's multi
// interface, woken at once by cancel) and raises the fetch events on the thread that owns it,
// so a window stays responsive while a page downloads.

#include "FetchEvent.h"

#include <QObject>
#include <QString>

#include <memory>

namespace gw {

struct FetchClientSettings {
    bool useProxy = false;
    QString proxyHost;
    quint16 proxyPort = 80;
    QString userAgent;          // sent as is; empty sends an empty User-Agent header
    double stallSeconds = 60;   // no bytes for this long ends the transfer (<= 0: never)
    QString extraCaFile;        // trusted besides the system store (tests)
};

class FetchClient : public QObject {
    Q_OBJECT
public:
    enum class Outcome { None, Running, Done, Failed, Cancelled, Stalled };
    struct Impl; // shared with the worker thread

    explicit FetchClient(QObject* parent = nullptr);
    ~FetchClient() override; // cancels a running transfer and waits for its thread

    // Starts fetching `address` (http or https, redirects followed) into `localFile`.
    // Events follow: Connected, Progress..., then Done and Disconnected; or Disconnected
    // alone after a failure (error()); or Cancelled after cancel() or the stall time-out.
    // Returns false (and raises nothing) when a transfer is still running.
    bool start(const QString& address, const QString& localFile, const FetchClientSettings& settings);
    // Ends the transfer at once. The Cancelled event follows unless the transfer had ended.
    void cancel();

    bool busy() const;
    Outcome outcome() const;
    QString error() const;     // failure text (empty unless Failed or Stalled)
    long httpStatus() const;   // the last response's status, 0 before one arrived
    qint64 bytesRead() const;
    // The downloaded file's text as ReadTextFile reads it, decoded on the worker thread so
    // the owner's event loop never carries it. Valid after Done.
    QString takeText();

signals:
    void event(const gw::FetchEvent& event);
    void finished(); // after the last event of a transfer

private:
    std::shared_ptr<Impl> d;
};

} // namespace gw
