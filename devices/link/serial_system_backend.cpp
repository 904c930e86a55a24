/*
 * Decides how each named serial port is opened and lists the ports that libserialport reports.
 * create_port first asks libserialport to resolve the name. A resolved port becomes a
 * LibSerialPort, which sets up the line with libserialport calls and then hands the port's
 * descriptor to FdSerialPort through attach(), so reads and writes run the same way as for
 * PosixSerialPort, the fallback for any other name. Failures while opening, configuring or closing
 * a LibSerialPort become a SerialError naming the step and the port.
 */
#include "devices/link/serial_system_backend.h"

#include "devices/link/serial_posix_port.h"

#include <fmt/format.h>
#include <libserialport.h>

namespace vantrel::link {
namespace {

// The message pointer can be null, so a fixed text keeps the error readable; the message is freed
// here, and only the copy in text survives.
std::string last_error_text() {
    char* message = sp_last_error_message();
    std::string text = message ? message : "unknown serial port error";
    sp_free_error_message(message);
    return text;
}

// Negative sp_return values are the library's error codes, while SP_OK and positive counts pass,
// giving messages like "cannot open <name>: <reason>".
void check(sp_return result, std::string_view what, const std::string& name) {
    if (result < SP_OK)
        throw SerialError(fmt::format("{} {}: {}", what, name, last_error_text()));
}

// A port libserialport has found and opens; the I/O runs on its descriptor like any other.
class LibSerialPort final : public FdSerialPort {
public:
    // Takes ownership of port, which the destructor frees; the name is copied once so name() can
    // return a reference to it.
    LibSerialPort(sp_port* port, LineSettings settings)
        : port_(port)
        , name_(sp_get_port_name(port))
        , settings_(settings) {}

    // detach() yields a descriptor only while the port is open, so sp_close runs only then, while
    // sp_free_port runs in every case.
    ~LibSerialPort() override {
        if (detach() >= 0)
            sp_close(port_);
        sp_free_port(port_);
    }

    const std::string& name() const override { return name_; }

    // Opening an open port does nothing. Data bits, parity and stop bits are fixed at 8N1; only
    // the speed and RTS/CTS come from settings_. The descriptor is attached last, so is_open()
    // turns true only once every setting has taken.
    void open() override {
        if (is_open())
            return;
        check(sp_open(port_, SP_MODE_READ_WRITE), "cannot open", name_);
        try {
            check(sp_set_baudrate(port_, settings_.baud_rate), "cannot set the speed of", name_);
            check(sp_set_bits(port_, 8), "cannot set the data bits of", name_);
            check(sp_set_parity(port_, SP_PARITY_NONE), "cannot set the parity of", name_);
            check(sp_set_stopbits(port_, 1), "cannot set the stop bits of", name_);
            check(sp_set_flowcontrol(port_, settings_.rts_cts ? SP_FLOWCONTROL_RTSCTS
                                                              : SP_FLOWCONTROL_NONE),
                  "cannot set the flow control of", name_);
            int fd = -1;
            check(sp_get_port_handle(port_, &fd), "no handle for", name_);
            attach(fd);
        } catch (...) {
            // Any failed setting closes the port again before rethrowing, so a failed open leaves
            // nothing open and the next open() starts over.
            sp_close(port_);
            throw;
        }
    }

    // The descriptor is detached before sp_close is checked, so even when closing throws,
    // FdSerialPort already treats the port as closed.
    void close() override {
        if (detach() >= 0)
            check(sp_close(port_), "closing", name_);
    }

    std::string describe() const override {
        return fmt::format("{}: {}", name_, describe_line_settings(settings_));
    }

private:
    sp_port* port_;
    std::string name_;
    LineSettings settings_;
};

} // namespace

// A failed enumeration gives an empty list rather than an error. A missing description becomes an
// empty string, and names are copied into std::string before the list is freed.
std::vector<SerialPortInfo> SystemSerialBackend::list_ports() {
    std::vector<SerialPortInfo> ports;
    sp_port** list = nullptr;
    if (sp_list_ports(&list) != SP_OK)
        return ports;
    for (sp_port** port = list; *port; ++port) {
        const char* description = sp_get_port_description(*port);
        ports.push_back({sp_get_port_name(*port), description ? description : ""});
    }
    sp_free_port_list(list);
    return ports;
}

std::unique_ptr<SerialPort> SystemSerialBackend::create_port(const std::string& name,
                                                             const LineSettings& settings) {
    // libserialport finds only ports that sysfs describes; a pty or virtual port is a plain
    // device path that termios opens.
    sp_port* port = nullptr;
    // A name that libserialport resolves gets LibSerialPort; every other name, a pty path for
    // example, goes to PosixSerialPort.
    if (sp_get_port_by_name(name.c_str(), &port) == SP_OK)
        return std::make_unique<LibSerialPort>(port, settings);
    return std::make_unique<PosixSerialPort>(name, settings);
}

// A function-local static gives one backend per process, built on first use and initialised once
// even under concurrent first calls.
SerialBackend& system_serial_backend() {
    static SystemSerialBackend backend;
    return backend;
}

} // namespace vantrel::link
