/*
 * Implements serial ports on POSIX file descriptors. FdSerialPort holds a non-blocking descriptor
 * and an eventfd that wakes waits, and provides the polling write and read and the queue and
 * hang-up probes. PosixSerialPort opens a device path, puts it in raw 8N1 mode with the chosen
 * speed and flow control, then hands the descriptor to attach(). The descriptor sits in an atomic
 * so that a reader thread and interrupt() can run beside close(): detach() takes it out for one
 * caller, and attach() publishes it only after the wake state is reset. A write waits in slices of
 * at most 100 ms, so the cancel check and the deadline are seen between polls.
 */
#include "devices/link/serial_posix_port.h"

#include "devices/link/deadline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace vantrel::link {
namespace {

using Clock = std::chrono::steady_clock;
// Caps each poll in write(), so limits.cancelled is asked at least this often while the port takes
// no data.
constexpr std::chrono::milliseconds kCancelCheckInterval{100};

// Only these rates map to termios constants; any other rate throws SerialError.
speed_t termios_speed(int baud_rate) {
    switch (baud_rate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        throw SerialError(fmt::format("unsupported baud rate {}", baud_rate));
    }
}

// The eventfd is non-blocking, so reads succeed until the counter is zero and then fail; after
// that a poll on it no longer reports an old wake-up.
void drain_eventfd(int wake_fd) {
    eventfd_t value = 0;
    while (eventfd_read(wake_fd, &value) == 0) {
    }
}

} // namespace

std::string system_error_text(int error) {
    return std::system_category().message(error);
}

std::string describe_line_settings(const LineSettings& settings) {
    return fmt::format("{} baud, 8 data bits, no parity, 1 stop bit, {}", settings.baud_rate,
                       settings.rts_cts ? "RTS/CTS flow control" : "no flow control");
}

FdSerialPort::FdSerialPort()
    : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_fd_ < 0)
        throw SerialError(
            fmt::format("cannot create a wake-up event: {}", system_error_text(errno)));
}

FdSerialPort::~FdSerialPort() {
    ::close(wake_fd_);
}

void FdSerialPort::attach(int fd) {
    // The write and read loops depend on getting EAGAIN instead of blocking; a failing fcntl
    // leaves the flags as they were.
    if (int flags = fcntl(fd, F_GETFL); flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // Clearing the wake event and the flag before the descriptor is stored means a read or write
    // on this opening never sees an interrupt() meant for the one before.
    drain_eventfd(wake_fd_);
    interrupted_ = false;
    fd_ = fd;
}

int FdSerialPort::detach() {
    // The exchange hands the descriptor to exactly one caller; a later load sees -1, which write
    // and read report as not open.
    return fd_.exchange(-1);
}

void FdSerialPort::interrupt() {
    // The flag is set before the event is written, so a loop woken by the event finds it set; the
    // event stays readable until the next attach(), so later polls also return at once.
    interrupted_ = true;
    eventfd_write(wake_fd_, 1);
}

WriteResult FdSerialPort::write(std::string_view data, const WriteLimits& limits) {
    using Status = WriteResult::Status;
    WriteResult result;
    const int fd = fd_.load();
    if (fd < 0)
        return {Status::Failed, 0, "the port is not open"};
    // One deadline covers the whole write, not each chunk: with the default 30 000 ms, a plotter
    // holding CTS low for 31 s ends the write as TimedOut, with the bytes accepted so far in
    // `written`.
    const auto deadline = deadline_after(Clock::now(), limits.timeout);
    while (result.written < data.size()) {
        if (interrupted_)
            return {Status::Cancelled, result.written, "the port is closing"};
        if (limits.cancelled && limits.cancelled())
            return {Status::Cancelled, result.written, "the write was cancelled"};
        const ssize_t n = ::write(fd, data.data() + result.written, data.size() - result.written);
        if (n > 0) {
            // Under flow control the port may accept only part of the data; the loop resumes from
            // the first byte not yet accepted.
            result.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return {Status::Failed, result.written, system_error_text(errno)};

        // The port takes no more for now: under flow control the plotter holds CTS low.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return {Status::TimedOut, result.written,
                    fmt::format("the port took no data for {} ms", limits.timeout.count())};
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
        // With 250 ms left this waits 100 ms; with 40 ms left it waits 40 ms.
        const int wait_ms = static_cast<int>(std::min(left, kCancelCheckInterval).count());
        const int ready = ::poll(fds, 2, std::max(wait_ms, 1));
        if (ready < 0 && errno != EINTR)
            return {Status::Failed, result.written, system_error_text(errno)};
        // A readable wake fd is not handled here: the next pass finds interrupted_ set and returns
        // Cancelled.
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return {Status::Failed, result.written, "the port has gone away"};
    }
    return result;
}

std::size_t FdSerialPort::output_waiting() const {
    const int fd = fd_.load();
    int queued = 0;
    // An ioctl error or a negative count counts as unknown, which is given as 0.
    if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<std::size_t>(queued);
}

bool FdSerialPort::hung_up() const {
    const int fd = fd_.load();
    if (fd < 0)
        return false;
    pollfd probe{fd, 0, 0};
    // With no events requested and a zero timeout, poll still reports POLLHUP and POLLERR, so this
    // probes the line without waiting.
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR)) != 0;
}

ReadResult FdSerialPort::read_some(std::span<char> buffer) {
    using Status = ReadResult::Status;
    const int fd = fd_.load();
    if (fd < 0)
        return {Status::Failed, 0, "the port is not open"};
    // After interrupt() this returns Interrupted without polling, until the next attach() clears
    // the flag.
    while (!interrupted_) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return {Status::Failed, 0, system_error_text(errno)};
        }
        if (interrupted_ || (fds[1].revents & POLLIN))
            break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // POLLHUP and POLLERR also lead to a read, so the read's result, 0 bytes or an errno,
            // decides between data and failure.
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0)
                return {Status::Data, static_cast<std::size_t>(n), {}};
            if (n == 0)
                return {Status::Failed, 0, "the port has gone away"};
            // Readiness can be spurious on a non-blocking descriptor, so the loop polls again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return {Status::Failed, 0, system_error_text(errno)};
        }
        if (fds[0].revents & POLLNVAL)
            return {Status::Failed, 0, "the port has gone away"};
    }
    return {Status::Interrupted, 0, {}};
}

PosixSerialPort::PosixSerialPort(std::string path, LineSettings settings)
    : path_(std::move(path))
    , settings_(settings) {}

PosixSerialPort::~PosixSerialPort() {
    if (int fd = detach(); fd >= 0)
        ::close(fd);
}

void PosixSerialPort::open() {
    if (is_open())
        return;
    // The speed is checked first, so an unsupported rate throws before the device is opened.
    const speed_t speed = termios_speed(settings_.baud_rate);
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw SerialError(fmt::format("cannot open {}: {}", path_, system_error_text(errno)));
    auto fail = [&](std::string_view what) {
        // errno is saved before close() can overwrite it, so the message names the failure that
        // caused it.
        const int error = errno;
        ::close(fd);
        throw SerialError(fmt::format("{} {}: {}", what, path_, system_error_text(error)));
    };
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        fail("not a serial port:");
    cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines and CREAD enables the receiver; the next two lines
    // force 8 data bits, no parity and one stop bit.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8;
    if (settings_.rts_cts)
        tio.c_cflag |= CRTSCTS;
    else
        tio.c_cflag &= ~CRTSCTS;
    // Software flow control is off, so XON and XOFF bytes pass through as data.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // A pty stores and ignores speed and flow control; that is fine, nothing else is needed.
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        fail("cannot set the line settings of");
    // The descriptor is attached only once it is configured, so the port never counts as open
    // before its line settings are set.
    attach(fd);
}

void PosixSerialPort::close() {
    const int fd = detach();
    // The descriptor is detached first, so the port reads as closed even when close() fails; EINTR
    // is not reported.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throw SerialError(fmt::format("closing {}: {}", path_, system_error_text(errno)));
}

std::string PosixSerialPort::describe() const {
    return fmt::format("{}: {}", path_, describe_line_settings(settings_));
}

} // namespace vantrel::link
