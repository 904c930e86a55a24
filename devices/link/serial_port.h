#pragma once
// The seam between the serial adapter and the operating system: an enumerator of the ports
// the system lists (name and description) and a port I/O interface. Production uses
// libserialport for listing and for the ports it can open, and a POSIX termios port for a
// path it cannot (ptys, virtual ports); tests plug in fakes.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::link {

struct SerialPortInfo {
    std::string name;        // system name or path, such as /dev/ttyUSB0
    std::string description; // what the system lists it as; for USB adapters the product
};

// Line settings of the plotter's port. Hardware flow control is what the plotter relies on
// to pace the host; the rest matches the common plotter default, 9600 8N1.
struct LineSettings {
    int baud_rate = 9600;
    bool rts_cts = true;
};

// A port that cannot be created, opened, configured or closed; what() is the user's text.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WriteLimits {
    // The whole write must be done by then; a plotter that holds CTS low for longer, or a
    // cable without handshake lines, ends the write as timed out.
    std::chrono::milliseconds timeout{30'000};
    // Asked about every 100 ms while the write waits; true ends it as cancelled.
    std::function<bool()> cancelled;
};

struct WriteResult {
    enum class Status { Written, TimedOut, Cancelled, Failed };
    Status status = Status::Written;
    std::size_t written = 0; // bytes accepted by the port before the write ended
    std::string error;       // set unless Written

    bool ok() const { return status == Status::Written; }
};

struct ReadResult {
    enum class Status { Data, Interrupted, Failed };
    Status status = Status::Data;
    std::size_t count = 0; // bytes read when Data (at least one)
    std::string error;     // set when Failed
};

// One serial port. open/close/write are called by one thread at a time (the adapter holds
// its lock); read_some runs on the adapter's reader thread; interrupt() may come from any.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    virtual const std::string& name() const = 0;
    // Opens and configures the port; throws SerialError. Clears an earlier interrupt().
    virtual void open() = 0;
    // Releases the port; throws SerialError when the system refuses. No-op when closed.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    // One line for the log: port and line settings.
    virtual std::string describe() const = 0;

    virtual WriteResult write(std::string_view data, const WriteLimits& limits) = 0;
    // Waits without a time limit for at least one byte, a failure, or interrupt().
    virtual ReadResult read_some(std::span<char> buffer) = 0;
    // Wakes a waiting read_some and write and makes later ones return at once, until the next
    // open(). Safe from any thread.
    virtual void interrupt() = 0;
    // Bytes written but still in the system's output queue, not yet on the line; 0 when the
    // port cannot tell.
    virtual std::size_t output_waiting() const { return 0; }
    // The far end has hung up: the system drops what it still held for the line, so an empty
    // output queue no longer means the bytes were sent. False when the port cannot tell.
    virtual bool hung_up() const { return false; }
};

class SerialBackend {
public:
    virtual ~SerialBackend() = default;
    // The ports present, in the order the system lists them.
    virtual std::vector<SerialPortInfo> list_ports() = 0;
    // A closed port object for a listed name or a device path; throws SerialError.
    virtual std::unique_ptr<SerialPort> create_port(const std::string& name,
                                                    const LineSettings& settings) = 0;
};

// libserialport listing plus libserialport or termios ports; lives for the whole program.
SerialBackend& system_serial_backend();

} // namespace vantrel::link
