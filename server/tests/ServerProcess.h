/*
 * Starts the server binary as a child process inside a fresh temporary folder, writing the given
 * configuration text to a file there and asking the server for port 0 plus a port file. The
 * constructor then polls that port file until the server reports its port, the child exits, or ten
 * seconds pass. The child's standard output and error go to server.log in the same folder, which
 * log() reads back at any time. While the child runs, tests read its thread count and CPU use from
 * /proc, send it signals, or stop it with terminate() or wait(). pid_ drops to -1 once the child
 * is reaped, which turns later calls into no-ops or status lookups.
 */
#pragma once
// Test support: runs quillnet-server on a free 127.0.0.1 port in a private folder, with
// its log in a file there, and stops it with SIGTERM.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qn::test {

class ServerProcess {
public:
    // `inChild` runs in the child before the server starts (limits, for example).
    explicit ServerProcess(const std::string& configText = "",
                           const std::vector<std::string>& extraArgs = {},
                           const std::vector<std::string>& environment = {},
                           const std::function<void()>& inChild = {}) {
        // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is handed over
        // through data().
        std::string templ =
            (std::filesystem::temp_directory_path() / "qn-server-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
        dir_ = templ;
        const std::string config = dir_ + "/server.conf";
        // The temporary stream is flushed and closed at the end of this statement, before fork, so
        // the server reads the whole file.
        std::ofstream(config) << configText;
        // Port 0 lets the server choose a free port; it writes the chosen number to the port file
        // that the loop below polls. QN_SERVER_PATH must be defined at compile time.
        std::vector<std::string> args = {QN_SERVER_PATH, "--config", config, "--port", "0",
                                         "--port-file", dir_ + "/port"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        const std::string log = dir_ + "/server.log";
        pid_ = fork();
        if (pid_ == 0) {
            // Child side: the log is created with mode 0600, and both stdout and stderr are
            // pointed at it.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            // putenv stores the pointer rather than a copy; the strings stay valid in the child's
            // copy of the vector until execv replaces the image.
            for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
            // Runs after the redirection and before exec, so resource limits set here apply to the
            // server itself.
            if (inChild) inChild();
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // execv returns only on failure; _exit skips the destructors and stdio flushes the
            // child inherited from the test.
            _exit(127);
        }
        // If the deadline passes, port_ stays 0, so started() reports false even though the child
        // may still be running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(dir_ + "/port");
            // The read fails while the file is missing or half written; the port_ > 0 check
            // rejects anything else.
            if (in >> port_ && port_ > 0) return;
            int status = 0;
            // A child that exits during startup is reaped here, and its status is kept for wait()
            // and terminate().
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitStatus_ = status;
                return;  // started() tells; the log says why
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // SIGKILL rather than SIGTERM, followed by a blocking waitpid so that no zombie outlives the
    // test.
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(dir_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return pid_ > 0 && port_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Waits up to `limit` for the process to end; its wait status, or -1.
    int wait(std::chrono::milliseconds limit) {
        // A child that was already reaped returns its recorded status without waiting.
        if (pid_ <= 0) return exitStatus_;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitStatus_ = status;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // Threads of the running server, from /proc.
    int threads() const {
        // With no child, pid_ is -1, so the /proc path does not exist and the result is -1.
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            // The line reads "Threads:" followed by whitespace and a count; stoi skips the
            // whitespace.
            if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
        }
        return -1;
    }
    // CPU time used so far (user + system), in clock ticks.
    long cpuTicks() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name in parentheses may contain spaces, so parsing starts after the last
        // ')'; the +2 skips ") " and lands on field 3.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string f;
        long utime = 0, stime = 0;
        // The counter i tracks the /proc/pid/stat field number; utime is field 14 and stime is
        // field 15, both in clock ticks.
        for (int i = 3; fields >> f; ++i) {
            if (i == 14) utime = std::stol(f);
            if (i == 15) {
                stime = std::stol(f);
                break;
            }
        }
        return utime + stime;
    }
    int port() const { return port_; }
    const std::string& dir() const { return dir_; }
    // waitpid with WNOHANG returns 0 only while the child is alive, so an exited child reads as
    // not running.
    bool running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    // Sends SIGTERM and waits up to `limit`; returns the wait status, or -1 on time-out.
    int terminate(std::chrono::milliseconds limit, std::chrono::milliseconds* took = nullptr) {
        if (pid_ <= 0) return exitStatus_;
        // Timing starts just before the signal; took is written only when the child is reaped
        // within the limit.
        const auto start = std::chrono::steady_clock::now();
        ::kill(pid_, SIGTERM);
        while (std::chrono::steady_clock::now() - start < limit) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (took) {
                    *took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start);
                }
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    std::string log() const {
        std::ifstream in(dir_ + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // The private folder holds server.conf, server.log and the port file, and the destructor
    // removes all of it.
    std::string dir_;
    // Set to -1 when there is no child or once it has been reaped.
    pid_t pid_ = -1;
    int port_ = 0;
    // Wait status recorded by the constructor or by wait(); -1 until one of them reaps the child.
    int exitStatus_ = -1;
};

}  // namespace qn::test
