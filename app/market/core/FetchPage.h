#pragma once
// Every web page the program reads is fetched by FetchPage. The two marketplace forms are kept
// in a file of the program folder and reused unless RetrieveEveryTime asks for a fresh copy.
// A fetch is shown in the "Loading Web Page" window when the window library is linked and
// installed (installWindowFetch); otherwise, and on the command line, it runs without a window
// in a local event loop.

#include "FetchEvent.h"

#include <QString>

#include <atomic>
#include <functional>

namespace gw {

// Fetch kinds, chosen by the caller. Any other number returns an empty text unfetched.
enum FetchKind : int {
    FetchStartForm = 1,     // kept copy "Start.htm"
    FetchLeaveForm = 2,     // kept copy "Leave.htm"
    FetchSellersList = 3,
    FetchItemPage = 4,
    FetchServerSettings = 5,
    FetchCounterReport = 8,
};

inline constexpr const char* StartCopyFile = "Start.htm";
inline constexpr const char* LeaveCopyFile = "Leave.htm";

// The kept copy's file name for kinds 1 and 2; empty for the others.
QString keptCopyName(int kind);
// Program folder + kept copy name; empty for kinds without one.
QString keptCopyPath(int kind);

struct FetchResult {
    QString text;          // the page, CR LF line ends; empty when nothing was read
    bool fromKeptCopy = false;
    bool cancelled = false; // Abort, close box, Ctrl+C
    bool stalled = false;   // no bytes for the stall time-out
    QString error;          // why nothing was read (empty when a page was read or on Abort)
    bool ok() const { return !text.isEmpty(); }
};

// FetchPage(address, kind) -> page text (empty when nothing was read).
QString FetchPage(const QString& address, int kind);
// The same with the reason when nothing came back.
FetchResult fetchPageResult(const QString& address, int kind);

// One fetch of the address with no kept copy: the window's job. The settings UseProxy,
// ProxyServer, ProxyPort, NewCat and FetchStallSeconds are read for each fetch.
using WindowFetch = std::function<FetchResult(const QString& address)>;
// Installs the runner FetchPage uses (the Loading window, or a command-line runner with
// progress); an empty function restores the default windowless runner. Returns the previous.
WindowFetch installWindowFetch(WindowFetch runner);

// The windowless runner: events go to `sink` (may be empty); the fetch ends as cancelled as
// soon as `cancel` (may be null) becomes true. Needs a QCoreApplication.
FetchResult fetchWithoutWindow(const QString& address, const FetchEventSink& sink = {},
                               const std::atomic<bool>* cancel = nullptr);

// HTTPS trusts the system's certificate store; tests add their own CA file here (empty: none).
void setExtraCaFile(const QString& path);
QString extraCaFile();

} // namespace gw
