#pragma once
// One serial port chosen by the text the user gave for it (the device's `com`): the first
// listed port with exactly that description, else a listed port of that name, else an
// absolute device path. A reader thread echoes what the device sends back.
#include "devices/link/serial_port.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::link {

class SerialLink {
public:
    // The descriptions of the ports present, in the order the system lists them.
    static std::vector<std::string> get_post_list(SerialBackend& backend = system_serial_backend());
    // The port name the text selects, or none.
    static std::optional<std::string> find_port(const std::optional<std::string>& description,
                                                SerialBackend& backend);

    // Looks the port up and opens it at once; failures are written to standard output and
    // leave no channel, so every later open() gives false.
    explicit SerialLink(std::optional<std::string> description = std::nullopt,
                                 SerialBackend& backend = system_serial_backend());
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // True at once when open and sound. A port whose write or read has failed is closed and
    // opened again rather than reported as open. Starts the reader after opening.
    bool open();
    // True when not open. Stops and joins the reader before the port is released.
    bool close();
    // True for no data. False when the port is not open, the write fails, times out or is
    // cancelled; all but a cancel mark the port as failed. Called from one thread only.
    bool send(std::string_view data);
    // Waits until what was sent has left the system's output queue, at most `limit` and while
    // the cancel check says no; gives the bytes still queued (0 once drained). Called before
    // the port is released at the end of a job, so that closing never cuts the job's tail.
    // A port that fails or hangs up meanwhile gives what the system held at the last look,
    // and is failed() after: an empty queue then no longer means the bytes were sent.
    std::size_t drain(std::chrono::milliseconds limit);
    // What the system holds for the line now: written, not yet on the line; 0 when the port is
    // not open or cannot tell.
    std::size_t waiting() const;
    // What the system held for the line when the port last failed, taken once (0 after).
    std::size_t take_lost();

    const std::optional<std::string>& description() const { return description_; }
    const std::optional<std::string>& port() const { return port_; }
    bool has_channel() const { return channel_ != nullptr; }
    bool is_open() const;
    // The last write or read failed; the next open() reopens the port.
    bool failed() const { return failed_; }
    // The last send ended because the port took no data within the write timeout: a line
    // that stalled rather than one that went away.
    bool timed_out() const { return timed_out_; }
    // How many times the port has been opened: a number that changes when open() reopens it,
    // so a caller can tell that bytes it sent went to an earlier opening.
    std::uint64_t openings() const { return openings_.load(); }

    void set_write_timeout(std::chrono::milliseconds timeout);
    // Asked every 100 ms while a write waits for the port; true ends the write.
    void set_cancel_check(std::function<bool()> cancelled);

private:
    bool open_locked();
    bool close_locked();
    void stop_reader();
    void read_lines();

    const std::optional<std::string> description_;
    std::optional<std::string> port_;
    std::unique_ptr<SerialPort> channel_; // fixed after construction; null when none
    LineSettings settings_;
    WriteLimits limits_;

    mutable std::mutex mutex_; // open, close and send come from the sender and the GUI thread
    std::thread reader_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> timed_out_{false};
    std::atomic<std::uint64_t> openings_{0};
    // Bytes the system held for the line at the last look (guarded by mutex_).
    std::size_t held_by_system_ = 0;
};

} // namespace vantrel::link
