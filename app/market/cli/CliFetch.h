#pragma once
// Page fetches on the command line: no window; progress to stderr as one line a terminal
// redraws (nothing when stderr is not a terminal); Ctrl+C ends the running fetch cleanly.
//
//   CliFetchScope fetching(io.err);
//   const FetchResult page = fetchPageResult(address, FetchItemPage);
//   if (fetching.interrupted()) { ... change nothing, return InterruptedExit; }
//   if (!page.ok()) { io.err << "gavwis2 x: " << fetchFailureText(page) << '\n'; ... }

#include "FetchPage.h"

#include <QString>
#include <QTextStream>

namespace gw::cli {

// The exit code of a command ended by Ctrl+C (128 + SIGINT, as shells report it).
inline constexpr int InterruptedExit = 130;

// While a scope lives, Ctrl+C no longer ends the process: it ends the running fetch (and any
// later one at once), and the command checks interrupted() before it changes anything.
class CliFetchScope {
public:
    // `showProgress` decides for tests; by default, whether stderr is a terminal.
    explicit CliFetchScope(QTextStream& err);
    CliFetchScope(QTextStream& err, bool showProgress);
    ~CliFetchScope();
    CliFetchScope(const CliFetchScope&) = delete;
    CliFetchScope& operator=(const CliFetchScope&) = delete;

    // Ctrl+C was pressed while the scope was alive.
    bool interrupted() const;

private:
    void draw(const FetchEvent& e);
    void clearLine();

    QTextStream& err_;
    bool progress_;
    bool drawn_ = false;
    WindowFetch previous_;
};

// One line on why a fetch brought nothing ("interrupted", the stall, the server's answer...).
QString fetchFailureText(const FetchResult& result);

} // namespace gw::cli
