/*
 * Answers register reads for the Ruida emulator. read_register first tries the computed per-axis
 * block, then the seven PC Lock registers, then a linear search of the fixed table. Each table
 * entry either carries a constant value or names a live source: an axis position, the card id or
 * the version string. Position registers are filled from the AxisPositions passed in on each call,
 * truncated to whole micrometres, so nothing is kept between reads.
 */
#include "devices/laser/ruida_registers.h"

#include <array>
#include <cmath>
#include <optional>
#include <fmt/format.h>
#include <string_view>

namespace vantrel::laser::ruida {
namespace {

// Where a table entry's value comes from: Fixed uses the entry's own value, X to U the matching
// position, CardId the card_id constant, Version the version byte string.
enum class Source { Fixed, X, Y, Z, U, CardId, Version };

// The value is read only for Source::Fixed entries; entries with a live source leave it at 0.
struct Register {
    std::uint16_t address;
    std::string_view name;
    std::int64_t value = 0;
    Source source = Source::Fixed;
};

// Addresses are the two request bytes as high << 8 | low. The table holds no address in 0x0020 to
// 0x005F, the range axis_register computes instead.
constexpr std::array registers = {
    Register{0x0004, "IOEnable"},
    Register{0x0005, "G0 Velocity", 200000},
    Register{0x000B, "Eng Facula", 800},
    Register{0x000C, "Home Velocity", 20000},
    Register{0x000E, "Eng Vert Velocity", 100000},
    Register{0x0010, "System Control Mode"},
    Register{0x0011, "Laser PWM Frequency 1"},
    Register{0x0012, "Laser Min Power 1"},
    Register{0x0013, "Laser Max Power 1"},
    Register{0x0016, "Laser Attenuation"},
    Register{0x0017, "Laser PWM Frequency 2"},
    Register{0x0018, "Laser Min Power 2"},
    Register{0x0019, "Laser Max Power 2"},
    Register{0x001A, "Laser Standby Frequency 1"},
    Register{0x001B, "Laser Standby Pulse 1"},
    Register{0x001C, "Laser Standby Frequency 2"},
    Register{0x001D, "Laser Standby Pulse 2"},
    Register{0x001E, "Auto Type Space"},
    Register{0x0060, "Machine Type"},
    Register{0x0063, "Laser Min Power 3"},
    Register{0x0064, "Laser Max Power 3"},
    Register{0x0065, "Laser PWM Frequency 3"},
    Register{0x0066, "Laser Standby Frequency 3"},
    Register{0x0067, "Laser Standby Pulse 3"},
    Register{0x0068, "Laser Min Power 4"},
    Register{0x0069, "Laser Max Power 4"},
    Register{0x006A, "Laser PWM Frequency 4"},
    Register{0x006B, "Laser Standby Frequency 4"},
    Register{0x006C, "Laser Standby Pulse 4"},
    Register{0x0200, "System Settings"},
    Register{0x0201, "Turn Velocity", 20000},
    Register{0x0202, "Syn Acc", 3000000},
    Register{0x0203, "G0 Delay"},
    Register{0x0207, "Feed Delay After"},
    Register{0x0209, "Turn Acc", 400000},
    Register{0x020A, "G0 Acc", 3000000},
    Register{0x020B, "Feed Delay Prior"},
    Register{0x020C, "Manual Distance"},
    Register{0x020D, "Shut Down Delay"},
    Register{0x020E, "Focus Depth", 5000},
    Register{0x020F, "Go Scale Blank"},
    Register{0x0217, "Array Feed Repay"},
    Register{0x021A, "Acc Ratio", 100},
    Register{0x021B, "Turn Ratio", 100},
    Register{0x021C, "Acc G0 Ratio", 100},
    Register{0x021F, "Rotate Pulse"},
    Register{0x0221, "Rotate D"},
    Register{0x0224, "X Min Eng Velocity", 10000},
    Register{0x0225, "X Eng Acc", 10000000},
    Register{0x0226, "User Para 1"},
    Register{0x0228, "Z Home Velocity"},
    Register{0x0229, "Z Work Velocity"},
    Register{0x022A, "Z G0 Velocity"},
    Register{0x022B, "Z Pen Up Position"},
    Register{0x022C, "U Home Velocity"},
    Register{0x022D, "U Work Velocity"},
    Register{0x0231, "Manual Fast Speed", 100000},
    Register{0x0232, "Manual Slow Speed", 10000},
    Register{0x0234, "Y Minimum Eng Velocity", 10000},
    Register{0x0235, "Y Eng Acc", 3000000},
    Register{0x0237, "Eng Acc Ratio", 100},
    Register{0x0300, "Card Language"},
    Register{0x0400, "Machine Status", 22},
    Register{0x0401, "Total Open Time (s)"},
    Register{0x0402, "Total Work Time (s)"},
    Register{0x0403, "Total Work Number"},
    Register{0x0405, "Total Doc Number"},
    Register{0x0408, "Previous Work Time"},
    Register{0x0411, "Total Laser Work Time"},
    Register{0x0421, "Axis Preferred Position 1, Pos X", 0, Source::X},
    Register{0x0423, "X Total Travel (m)"},
    Register{0x0431, "Axis Preferred Position 2, Pos Y", 0, Source::Y},
    Register{0x0433, "Y Total Travel (m)"},
    Register{0x0441, "Axis Preferred Position 3, Pos Z", 0, Source::Z},
    Register{0x0443, "Z Total Travel (m)"},
    Register{0x0451, "Axis Preferred Position 3,Pos U", 0, Source::U},
    Register{0x0453, "U Total Travel (m)"},
    Register{0x057E, "Card ID", 0, Source::CardId},
    Register{0x057F, "Mainboard Version", 0, Source::Version},
};

// The four axes' blocks 00 2x to 00 5x share one layout: the low digit names the quantity.
std::optional<RegisterRead> axis_register(std::uint8_t high, std::uint8_t low) {
    // Low 0x26 gives axis 0x2 - 2 = 0 and digit 6. Low 0x1F gives axis -1 and 0x6A gives 4; both
    // are rejected, so read_register goes on to the table.
    const int axis = (low >> 4) - 2;
    if (high != 0x00 || axis < 0 || axis > 3)
        return std::nullopt;
    // Indexed by the low digit. The empty entry at 2 and the digits 12 to 15 have no register, so
    // 0x52 or 0x2C return nullopt and end as Unmapped.
    static constexpr std::array<std::string_view, 12> quantities = {
        "Axis Control Para", "Axis Precision", "", "Axis Max Velocity", "Axis Start Velocity",
        "Axis Max Acc", "Axis Range", "Axis Btn Start Velocity", "Axis Btn Acc",
        "Axis Estp Acc", "Axis Home Offset", "Axis Backlash"};
    static constexpr std::array<std::string_view, 4> frames = {"X", "Y", "Z", "U"};
    const std::size_t digit = low & 0x0F;
    if (digit >= quantities.size() || quantities[digit].empty())
        return std::nullopt;
    // Axes are numbered from 1 in the name: low 0x33 gives "Axis Max Velocity 2".
    std::string name = fmt::format("{} {}", quantities[digit], axis + 1);
    std::int64_t value = 0;
    // Only the control parameter of the first two axes is non-zero.
    if (digit == 0 && axis < 2)
        value = 16384;
    // Digit 6, the range, also names the frame letter: 0x26 reads "Axis Range 1, Get Frame X" with
    // 320000, and 0x46 reads "Axis Range 3, Get Frame Z" with 0.
    if (digit == 6) {
        name += fmt::format(", Get Frame {}", frames[static_cast<std::size_t>(axis)]);
        value = axis == 0 ? 320000 : axis == 1 ? 220000 : 0;
    }
    return RegisterRead{std::move(name), value};
}

// Truncates toward zero: 1234.9 gives 1234 and -0.7 gives 0.
std::int64_t whole(double micrometres) { return static_cast<std::int64_t>(std::trunc(micrometres)); }

} // namespace

RegisterRead read_register(std::uint8_t high, std::uint8_t low, const AxisPositions& at) {
    // The axis block is tried first; it answers only for high 0x00 with low 0x20 to 0x5F.
    if (auto axis = axis_register(high, low))
        return *axis;
    // Low 0x00 is excluded, so 0x0300 (Card Language) falls through to the table.
    if (high == 0x03 && low >= 0x01 && low <= 0x07)
        return {fmt::format("PC Lock {}", low), std::int64_t{0}};
    // high is promoted to int before the shift, so 0x02 and 0x0A make 0x020A.
    const std::uint16_t address = static_cast<std::uint16_t>(high << 8 | low);
    // A linear search in which the first entry with the address wins.
    for (const auto& r : registers) {
        if (r.address != address)
            continue;
        switch (r.source) {
        case Source::Fixed: return {std::string(r.name), r.value};
        case Source::X: return {std::string(r.name), whole(at.x)};
        case Source::Y: return {std::string(r.name), whole(at.y)};
        case Source::Z: return {std::string(r.name), whole(at.z)};
        case Source::U: return {std::string(r.name), whole(at.u)};
        case Source::CardId: return {std::string(r.name), card_id};
        // The length argument keeps the trailing NUL, making eight bytes; the pointer-only
        // constructor would stop before it and give seven.
        case Source::Version: return {std::string(r.name), std::string("VANTREL\0", 8)};
        }
    }
    return {"Unmapped", std::int64_t{0}};
}

} // namespace vantrel::laser::ruida
