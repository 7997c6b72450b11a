// The "Loading Web Page" window's event loop while a 50 MB page downloads from a local
// server: the largest gap between two turns of the loop from "connected" to "done" (target:
// under 50 ms), against the same download done by one blocking transfer on the window's
// thread. Once at loopback speed and once at 20 MB/s, closer to a real line. On a busy machine
// a gap also holds time the thread waited for a processor; the processor time the window's
// thread itself spent within one gap (its own work between two turns) is printed beside it.
//
//   market_fetch_window_bench [MEGABYTES]

#include "FetchPeers.h"

#include "LoadWebPageWindow.h"

#include "core/ProgramValues.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Reads the processor time the calling thread alone has used, in milliseconds, through
// CLOCK_THREAD_CPUTIME_ID. The difference between two readings on the same thread is that thread's
// own work between them, without the time it spent waiting for a core.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Ticks every millisecond and records the time between ticks (ms) and when each gap ended.
class LoopProbe {
public:
    // The first tick records nothing, because last_ starts at -1. So each stored gap lies between
    // two real ticks. gaps_, cpu_ and ends_ are pushed together and stay the same length, and
    // index i describes one gap in all three.
    LoopProbe()
    {
        // A precise timer keeps the 1 ms interval to the millisecond, so a gap well above 1 ms
        // means the loop was held up, not that the timer was coarse.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = double(clock_.nsecsElapsed()) / 1e6;
            const double cpu = threadCpuMs();
            if (last_ >= 0) {
                gaps_.push_back(now - last_);
                cpu_.push_back(cpu - lastCpu_);
                ends_.push_back(now);
            }
            last_ = now;
            lastCpu_ = cpu;
        });
    }
    void start()
    {
        // The clock starts with the timer, so now() and every recorded end are milliseconds since
        // start().
        clock_.start();
        timer_.start(1);
    }
    void stop() { timer_.stop(); }
    double now() const { return double(clock_.nsecsElapsed()) / 1e6; }
    double largestBetween(double from, double to) const { return largest(gaps_, from, to); }
    double largestCpuBetween(double from, double to) const { return largest(cpu_, from, to); }
    // Takes the median over every recorded gap, not only those between connected and done. For an
    // even count it is the upper middle element, and it is 0 when no gap was recorded.
    double median() const
    {
        std::vector<double> s = gaps_;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    size_t turns() const { return gaps_.size(); }

private:
    // A gap counts only if it lies wholly inside [from, to]: it began (end minus length) at or
    // after from, and it ended at or before to. For example, with from = 100, a 30 ms gap ending
    // at 120 began at 90 and is left out. v is gaps_ or cpu_, read at the same index. The result
    // is 0 when no gap qualifies.
    double largest(const std::vector<double>& v, double from, double to) const
    {
        double m = 0;
        for (size_t i = 0; i < gaps_.size(); ++i)
            if (ends_[i] - gaps_[i] >= from && ends_[i] <= to)
                m = std::max(m, v[i]);
        return m;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = -1, lastCpu_ = 0;
    std::vector<double> gaps_, cpu_, ends_;
};

struct WindowRun {
    double seconds = 0, downloadMs = 0, largestGap = 0, largestCpu = 0, median = 0;
    int progressLines = 0;
    qsizetype chars = 0;
};

// Opens one Loading window on the address and runs a local event loop until the session's ended
// signal. The probe ticks in that same loop. The connected and done times are taken from the
// session's events, on the probe's clock.
WindowRun runWindow(const QString& address)
{
    WindowRun r;
    LoopProbe probe;
    gw::LoadWebPageWindow w(address, nullptr, {0, {0, 0}});
    double connectedAt = -1, doneAt = -1;
    QObject::connect(&w.session(), &gw::FetchSession::event, [&](const gw::FetchEvent& e) {
        if (e.type == gw::FetchEventType::Progress)
            ++r.progressLines;
        // Only the first Connected event sets the start, while each Done overwrites the end, so
        // the measured span runs from the first connection to the last done.
        if (e.type == gw::FetchEventType::Connected && connectedAt < 0)
            connectedAt = probe.now();
        if (e.type == gw::FetchEventType::Done)
            doneAt = probe.now();
    });
    QEventLoop loop;
    QObject::connect(&w.session(), &gw::FetchSession::ended, &loop, &QEventLoop::quit);
    // The probe starts before the window is shown, so the window's first turns are already
    // measured.
    probe.start();
    w.show();
    loop.exec();
    probe.stop();
    r.seconds = probe.now() / 1000;
    r.downloadMs = doneAt - connectedAt;
    r.largestGap = probe.largestBetween(connectedAt, doneAt);
    r.largestCpu = probe.largestCpuBetween(connectedAt, doneAt);
    r.median = probe.median();
    r.chars = w.session().result().text.size();
    w.close();
    return r;
}

// A libcurl write callback that keeps no data. It adds size times count to the qint64 behind the
// user pointer and returns that same count, which libcurl takes as every byte accepted.
size_t count(char*, size_t s, size_t n, void* total)
{
    *static_cast<qint64*>(total) += qint64(s * n);
    return s * n;
}

struct BlockingRun {
    double seconds = 0, largestGap = 0;
    qint64 bytes = 0;
};

// Runs the same download with curl_easy_perform inside a timer callback, so the loop cannot turn
// until the transfer ends. That one long gap is what largestGap picks up, measured over the whole
// run.
BlockingRun runBlocking(const QString& address)
{
    BlockingRun r;
    LoopProbe probe;
    QEventLoop loop;
    double began = 0, ended = 0;
    // The 20 ms delay lets the probe record turns before the transfer blocks the thread.
    QTimer::singleShot(20, [&] {
        began = probe.now();
        CURL* c = curl_easy_init();
        const QByteArray u = address.toUtf8();
        curl_easy_setopt(c, CURLOPT_URL, u.constData());
        // An empty proxy string makes libcurl use no proxy, even one named in the environment, so
        // the request goes straight to the local server.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &count);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.bytes);
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        ended = probe.now();
        // A second 20 ms delay gives a tick after the transfer, which closes the blocked gap so it
        // is recorded.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
    });
    probe.start();
    loop.exec();
    probe.stop();
    r.seconds = (ended - began) / 1000;
    r.largestGap = probe.largestBetween(0, probe.now());
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already set, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument gives the size in megabytes, at least 1. atoi of a non-number gives 0,
    // which becomes 1. With no argument the size is 50.
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    // Settings and the program directory point into a temporary directory that is removed when dir
    // goes out of scope.
    QTemporaryDir dir;
    gw::SettingsStore store(dir.filePath("settings.ini"));
    gw::setSettings(&store);
    gw::values().ProgramDir = dir.path();

    gw::test::FixtureServer server;
    if (!server.ok()) {
        std::fprintf(stderr, "fixture server did not start\n");
        return 1;
    }
    // Warm-up: the first window of a process loads fonts and styles.
    runWindow(server.url("/page.htm"));

    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());
    bool met = true;
    // Rate 0 is printed as loopback speed. For each rate the window runs first, then the blocking
    // transfer on the same address.
    for (const int rate : {0, 20}) {
        const QString address = server.url(QStringLiteral("/big?mb=%1&rate=%2").arg(mb).arg(rate));
        const WindowRun w = runWindow(address);
        const BlockingRun b = runBlocking(address);
        std::printf("%d MB page from 127.0.0.1 at %s:\n", mb,
                    rate ? QStringLiteral("%1 MB/s").arg(rate).toUtf8().constData() : "loopback speed");
        std::printf("  Loading window: %.2f s in all, %.0f ms from connected to done (download and read back of %lld "
                    "characters, both on the worker), %d progress lines\n",
                    w.seconds, w.downloadMs, static_cast<long long>(w.chars), w.progressLines);
        std::printf("  largest event-loop gap from connected to done: %.1f ms (target < 50 ms), median turn %.2f ms\n",
                    w.largestGap, w.median);
        std::printf("  the window's thread's own processor time within one gap: at most %.1f ms\n", w.largestCpu);
        std::printf("  blocking transfer on the window's thread: %.2f s for %.0f MB, largest gap %.1f ms (%.0fx the "
                    "window's)\n",
                    b.seconds, double(b.bytes) / (1024.0 * 1024.0), b.largestGap,
                    w.largestGap > 0 ? b.largestGap / w.largestGap : 0.0);
        // The exit status is 0 only if, at every rate, the largest gap stayed under 50 ms and the
        // window read back some text.
        met = met && w.largestGap < 50 && w.chars > 0;
    }
    // Unhooks the settings store before it is destroyed at the end of main.
    gw::setSettings(nullptr);
    return met ? 0 : 1;
}
