#pragma once
// What one page fetch reports while it runs, and the status line each report shows in the
// "Loading Web Page" window. Events arrive on the thread that started the fetch.

#include <QString>

#include <functional>

namespace gw {

enum class FetchEventType {
    Proxy,        // the proxy is in use; text = proxy host
    Attempting,   // about to connect
    Connected,
    Progress,     // bytes read so far; total 0 when the length is not known
    Done,         // the page is complete; text = local file holding it
    Disconnected, // the connection ended (also after a failure; see FetchResult::error)
    Cancelled,    // ended by Abort, the close box, Ctrl+C or the stall time-out
    Aborting,     // Abort was pressed
};

struct FetchEvent {
    FetchEventType type = FetchEventType::Attempting;
    qint64 bytes = 0;
    qint64 total = 0;
    int percent = 0;
    QString text;
};

// The status line of an event; empty when the event shows none.
QString fetchStatusLine(const FetchEvent& event);

using FetchEventSink = std::function<void(const FetchEvent&)>;

} // namespace gw
