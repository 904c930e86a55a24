#pragma once
// Serial ports over a POSIX file descriptor. FdSerialPort does the I/O for every real port:
// poll-based writes with a deadline and a cancel check, reads that an eventfd can wake.
// PosixSerialPort opens a device path with termios itself, for what libserialport cannot
// open (a pty from socat or ser2net, a virtual port).
#include "devices/link/serial_port.h"

#include <atomic>
#include <string>

namespace vantrel::link {

class FdSerialPort : public SerialPort {
public:
    ~FdSerialPort() override;
    FdSerialPort(const FdSerialPort&) = delete;
    FdSerialPort& operator=(const FdSerialPort&) = delete;

    bool is_open() const override { return fd_.load() >= 0; }
    WriteResult write(std::string_view data, const WriteLimits& limits) override;
    ReadResult read_some(std::span<char> buffer) override;
    void interrupt() override;
    std::size_t output_waiting() const override;
    bool hung_up() const override;

protected:
    FdSerialPort(); // throws SerialError when no eventfd can be made

    // Takes an open descriptor for I/O (made non-blocking) and clears an earlier interrupt.
    void attach(int fd);
    // Gives the descriptor back to the subclass for closing; -1 when none.
    int detach();

private:
    std::atomic<int> fd_{-1};
    int wake_fd_ = -1;
    std::atomic<bool> interrupted_{false};
};

class PosixSerialPort final : public FdSerialPort {
public:
    PosixSerialPort(std::string path, LineSettings settings);
    ~PosixSerialPort() override;

    const std::string& name() const override { return path_; }
    void open() override;
    void close() override;
    std::string describe() const override;

private:
    std::string path_;
    LineSettings settings_;
};

// "9600 baud, 8 data bits, no parity, 1 stop bit, RTS/CTS flow control"
std::string describe_line_settings(const LineSettings& settings);
// The message of an errno value, thread-safe.
std::string system_error_text(int error);

} // namespace vantrel::link
