#include "devices/link/serial_link.h"

#include "devices/link/deadline.h"
#include "devices/link/serial_line_text.h"
#include "kernel/base/output.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <thread>
#include <utility>

namespace vantrel::link {

std::vector<std::string> SerialLink::get_post_list(SerialBackend& backend) {
    std::vector<std::string> descriptions;
    for (auto& port : backend.list_ports())
        descriptions.push_back(std::move(port.description));
    return descriptions;
}

std::optional<std::string>
SerialLink::find_port(const std::optional<std::string>& description,
                               SerialBackend& backend) {
    if (!description || description->empty())
        return std::nullopt;
    const auto ports = backend.list_ports();
    for (const auto& port : ports)
        if (port.description == *description)
            return port.name;
    for (const auto& port : ports)
        if (port.name == *description)
            return port.name;
    // Only an absolute path is taken as given: a bare word such as "COM1" that nothing lists
    // must not open a file of that name in whatever folder the program runs in.
    if (description->starts_with('/'))
        return *description;
    return std::nullopt;
}

SerialLink::SerialLink(std::optional<std::string> description,
                                         SerialBackend& backend)
    : description_(std::move(description))
    , port_(find_port(description_, backend)) {
    if (!port_) {
        if (description_)
            print_line(fmt::format("create serial exception: no serial port is listed as or "
                                   "named \"{}\"",
                                   *description_));
        return;
    }
    try {
        channel_ = backend.create_port(*port_, settings_);
        channel_->open();
    } catch (const SerialError& error) {
        print_line(fmt::format("create serial exception: {}", error.what()));
        channel_.reset();
        return;
    }
    print_line(channel_->describe());
    openings_.fetch_add(1);
    reader_ = std::thread(&SerialLink::read_lines, this);
}

SerialLink::~SerialLink() {
    close();
}

bool SerialLink::is_open() const {
    std::lock_guard lock(mutex_);
    return channel_ && channel_->is_open();
}

void SerialLink::set_write_timeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex_);
    limits_.timeout = timeout;
}

void SerialLink::set_cancel_check(std::function<bool()> cancelled) {
    std::lock_guard lock(mutex_);
    limits_.cancelled = std::move(cancelled);
}

bool SerialLink::open() {
    std::lock_guard lock(mutex_);
    return open_locked();
}

bool SerialLink::open_locked() {
    if (!channel_)
        return false;
    if (channel_->is_open()) {
        if (!failed_)
            return true;
        // A failed port is not "already open": release it and try afresh.
        close_locked();
    }
    stop_reader();
    try {
        channel_->open();
    } catch (const SerialError& error) {
        print_line(fmt::format("open serial {} exception: {}", *port_, error.what()));
        return false;
    }
    failed_ = false;
    openings_.fetch_add(1);
    reader_ = std::thread(&SerialLink::read_lines, this);
    return true;
}

bool SerialLink::close() {
    // Wake a write that waits for the port before queueing for the lock it holds.
    if (channel_)
        channel_->interrupt();
    std::lock_guard lock(mutex_);
    return close_locked();
}

bool SerialLink::close_locked() {
    // The reader is joined before the descriptor is released, so it can never read from a
    // reused descriptor number after a reopen.
    stop_reader();
    if (!channel_ || !channel_->is_open())
        return true;
    try {
        channel_->close();
    } catch (const SerialError& error) {
        print_line(fmt::format("close serial {} exception: {}", *port_, error.what()));
        return false;
    }
    return true;
}

void SerialLink::stop_reader() {
    if (!reader_.joinable())
        return;
    channel_->interrupt();
    reader_.join();
}

bool SerialLink::send(std::string_view data) {
    if (data.empty())
        return true;
    std::lock_guard lock(mutex_);
    timed_out_ = false;
    if (!channel_ || !channel_->is_open()) {
        print_line(fmt::format("send data to serial {} exception: the port is not open",
                               port_.value_or(description_.value_or(""))));
        return false;
    }
    const WriteResult result = channel_->write(data, limits_);
    if (result.ok()) {
        held_by_system_ = channel_->output_waiting();
        return true;
    }
    // What the system took of a failed write is lost with what it held before.
    held_by_system_ += result.written;
    timed_out_ = result.status == WriteResult::Status::TimedOut;
    if (result.status != WriteResult::Status::Cancelled)
        failed_ = true;
    print_line(fmt::format("send data to serial {} exception: {} ({} of {} bytes sent)", *port_,
                           result.error, result.written, data.size()));
    return false;
}

std::size_t SerialLink::drain(std::chrono::milliseconds limit) {
    const auto give_up = deadline_after(std::chrono::steady_clock::now(), limit);
    for (;;) {
        std::size_t queued = 0;
        std::function<bool()> cancelled;
        {
            std::lock_guard lock(mutex_);
            // A port that failed or went away while it drained took with it what the system
            // held at the last look: that much of the job never reached the line.
            if (!channel_ || !channel_->is_open() || failed_)
                return held_by_system_;
            queued = channel_->output_waiting();
            if (channel_->hung_up()) {
                failed_ = true;
                return std::max(queued, held_by_system_);
            }
            held_by_system_ = queued;
            cancelled = limits_.cancelled;
        }
        if (queued == 0 || std::chrono::steady_clock::now() >= give_up ||
            (cancelled && cancelled()))
            return queued;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::size_t SerialLink::waiting() const {
    std::lock_guard lock(mutex_);
    if (!channel_ || !channel_->is_open() || failed_)
        return 0;
    return channel_->output_waiting();
}

std::size_t SerialLink::take_lost() {
    std::lock_guard lock(mutex_);
    if (!failed_ && channel_ && channel_->is_open())
        return 0;
    return std::exchange(held_by_system_, 0);
}

void SerialLink::read_lines() {
    LineAssembler lines;
    const auto echo = [](std::string_view line) {
        if (!is_valid_utf8(line))
            return false;
        print_line(printable_line(line));
        return true;
    };
    std::array<char, 4096> buffer{};
    for (;;) {
        const ReadResult result = channel_->read_some(buffer);
        if (result.status == ReadResult::Status::Interrupted)
            return;
        if (result.status == ReadResult::Status::Failed) {
            failed_ = true;
            return;
        }
        if (!lines.feed(std::string_view(buffer.data(), result.count), echo))
            return;
    }
}

} // namespace vantrel::link
