#pragma once
// The controller's memory as Ruida-driving software reads it: a register list of plausible
// machine values, so a sender that asks for the bed size, speeds or the firmware version gets
// an answer it accepts. Writes are described by name but store nothing.
#include <cstdint>
#include <string>
#include <variant>

namespace vantrel::laser::ruida {

// The live head and axis positions in micrometres, which the position registers report.
struct AxisPositions {
    double x = 0.0, y = 0.0, z = 0.0, u = 0.0;
};

// A register's name and value: a whole number (sent as five 7-bit groups) or a byte string.
struct RegisterRead {
    std::string name;
    std::variant<std::int64_t, std::string> value;
};

// A register not in the list is "Unmapped" with the value 0.
RegisterRead read_register(std::uint8_t high, std::uint8_t low, const AxisPositions& at);

// The card identifier senders read to tell which controller card answers.
inline constexpr std::int64_t card_id = 0x56540001;

} // namespace vantrel::laser::ruida
