// `gavwis2 counters`: the counter service's report, fetched and written as View Counters does
// it, with no window; prints where it was written.

#include "CliFetch.h"
#include "CommandLine.h"
#include "MarketFetchCli.h"

#include "Counters.h"
#include "core/ProgramDir.h"
#include "core/ProgramValues.h"

namespace gw::cli {

namespace {

int runCounters(const QStringList& args, Output& io)
{
    if (!args.isEmpty()) {
        io.err << "gavwis2 counters: takes no arguments\n";
        io.err.flush();
        return UsageError;
    }
    values().ProgramDir = resolveProgramDir();

    CounterReport r;
    bool interrupted = false;
    {
        CliFetchScope fetching(io.err);
        CounterOptions options;
        options.open = false;
        options.keepOldOnCancel = true;
        r = ViewCounters(options);
        interrupted = r.fetch.cancelled; // once the page is in, Ctrl+C no longer stops the command
    }
    if (r.accountMissing) {
        io.err << "gavwis2 counters: no counter account in the settings (HonestyEmail, HonestyPass)\n";
        io.err.flush();
        return Failure;
    }
    if (interrupted) {
        io.err << "gavwis2 counters: interrupted; nothing was changed\n";
        io.err.flush();
        return InterruptedExit;
    }
    if (!r.written) {
        io.err << "gavwis2 counters: cannot write " << r.path << '\n';
        io.err.flush();
        return Failure;
    }
    if (!r.fetch.ok()) {
        io.err << "gavwis2 counters: " << fetchFailureText(r.fetch) << "; " << r.path << " holds an empty report\n";
        io.err.flush();
        return Failure;
    }
    io.out << r.path << '\n';
    io.out.flush();
    return Success;
}

} // namespace

void addMarketFetchCommands(Dispatcher& d)
{
    d.add({QStringLiteral("counters"), QString(),
           QStringLiteral("fetch the counter report of the counter account and print the file's path"),
           &runCounters});
}

} // namespace gw::cli
