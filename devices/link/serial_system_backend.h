#pragma once
// The production serial backend: ports as libserialport lists them (it only lists ttys that
// sysfs knows), opened with libserialport where it can find them and with termios otherwise.
#include "devices/link/serial_port.h"

#include <memory>
#include <string>
#include <vector>

namespace vantrel::link {

class SystemSerialBackend final : public SerialBackend {
public:
    std::vector<SerialPortInfo> list_ports() override;
    std::unique_ptr<SerialPort> create_port(const std::string& name,
                                            const LineSettings& settings) override;
};

} // namespace vantrel::link
