/*
 * Runs socat as a child process that joins two ptys and links them under a fresh temporary
 * directory. The constructor makes the directory and spawns socat with its output discarded. It
 * then checks every 2 ms, for up to 5 s, until both links exist, and opens the plotter end in raw
 * mode; ok() depends only on that descriptor. The destructor closes the descriptor, stops and
 * reaps socat, and removes the directory.
 */
#pragma once
// Tests and benchmarks only: a linked pty pair from socat, the stand-in for a serial cable.
// The adapter opens host(); the test plays the plotter on the descriptor of plotter().
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Gives socat the test process's own environment.
extern char** environ;

namespace vantrel::link::testing {

class SocatPtyPair {
public:
    // Starts socat and waits (bounded) for both links; ok() is false when socat is missing.
    SocatPtyPair() {
        // mkdtemp fills in the XXXXXX and creates the directory, so concurrent runs get separate
        // link paths.
        char pattern[] = "/tmp/vantrel-pty-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir_ = pattern;
        // raw and echo=0 keep socat from translating or echoing, so bytes reach the other end
        // unchanged, as the byte-exact test needs.
        const std::string plotter_arg = "pty,raw,echo=0,link=" + plotter();
        const std::string host_arg = "pty,raw,echo=0,link=" + host();
        char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(plotter_arg.c_str()),
                        const_cast<char*>(host_arg.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's descriptors 1 and 2 go to /dev/null, keeping socat's messages out of output
        // that tests capture.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // posix_spawnp searches PATH. A missing socat shows either as a nonzero result here or as
        // a child that exits, which waitpid below catches.
        const int spawned = posix_spawnp(&pid, "socat", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return;
        pid_ = pid;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < give_up) {
            // The links exist only once socat has made its ptys, so opening the plotter end any
            // earlier would fail.
            if (std::filesystem::exists(plotter()) && std::filesystem::exists(host())) {
                plotter_fd_ = open_raw(plotter());
                return;
            }
            int status = 0;
            // WNOHANG checks without blocking. An exited child is reaped here and pid_ is cleared,
            // so the destructor neither signals nor waits for it.
            if (waitpid(*pid_, &status, WNOHANG) == *pid_) {
                pid_.reset(); // socat is not installed or failed
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ~SocatPtyPair() {
        if (plotter_fd_ >= 0)
            ::close(plotter_fd_);
        if (pid_) {
            // SIGTERM stops socat, and the blocking waitpid reaps it so no zombie remains.
            kill(*pid_, SIGTERM);
            int status = 0;
            waitpid(*pid_, &status, 0);
        }
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    SocatPtyPair(const SocatPtyPair&) = delete;
    SocatPtyPair& operator=(const SocatPtyPair&) = delete;

    // True only when the plotter end opened. After a timeout, pid_ stays set, so socat is still
    // stopped on destruction.
    bool ok() const { return plotter_fd_ >= 0; }
    std::string host() const { return dir_ + "/host"; }
    std::string plotter() const { return dir_ + "/plotter"; }
    int plotter_fd() const { return plotter_fd_; }

    // Reads until `count` bytes came or the time is up; gives what arrived.
    std::string read_plotter(std::size_t count, std::chrono::milliseconds limit) const {
        std::string data;
        const auto give_up = std::chrono::steady_clock::now() + limit;
        char buffer[65536];
        // The loop ends on the count or the deadline; poll timeouts and errors only recheck the
        // time left. One read can bring more than was asked, so the result can be longer than
        // count.
        while (data.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                give_up - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd fd{plotter_fd_, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            const ssize_t n = ::read(plotter_fd_, buffer, sizeof buffer);
            if (n > 0)
                data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }

    // Loops over partial writes. A write that returns 0 or fails gives false and leaves the rest
    // unsent.
    bool write_plotter(std::string_view data) const {
        while (!data.empty()) {
            const ssize_t n = ::write(plotter_fd_, data.data(), data.size());
            if (n <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    static int open_raw(const std::string& path) {
        // O_NOCTTY keeps the pty from becoming the test process's controlling terminal; cfmakeraw
        // turns off line editing and translation on this end too.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        return fd;
    }

    std::string dir_;
    // Empty when there is no child to stop.
    std::optional<pid_t> pid_;
    int plotter_fd_ = -1;
};

} // namespace vantrel::link::testing
