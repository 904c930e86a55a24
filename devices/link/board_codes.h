#pragma once
// What the LHYMICRO-GL boards and the cutting plotter's boards share: the status byte they
// answer a poll with, the interpreter's direction bits (`properties`), and the letters that
// name the four directions once the axes are swapped or flipped. Plain constants and
// functions, no state.
#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace vantrel::link {

// The board's status byte, the second of the six a poll returns.
inline constexpr int STATUS_BAD_STATE = 204;
inline constexpr int STATUS_OK = 206;
inline constexpr int STATUS_ERROR = 207;
inline constexpr int STATUS_FINISH = 236;
inline constexpr int STATUS_BUSY = 238;
inline constexpr int STATUS_POWER = 239;

// The status byte's text: "OK", "Busy", "Rejected", "Finish", "Low Power", "Bad State",
// "USB Failed" (0), else "UNK %02x".
std::string get_code_string_from_code(int code);

// The six status bytes of a simulated board: OK, or rejected about one poll in 501.
std::array<std::uint8_t, 6> mock_status(std::mt19937& random);

// Bits of an interpreter's `properties`: the declared directions of travel, and the axis a
// raster started on.
inline constexpr std::int64_t DIRECTION_FLAG_LEFT = 1;
inline constexpr std::int64_t DIRECTION_FLAG_TOP = 2;
inline constexpr std::int64_t DIRECTION_FLAG_X = 4;
inline constexpr std::int64_t DIRECTION_FLAG_Y = 8;
inline constexpr std::int64_t DIRECTION_START_X = 16;
inline constexpr std::int64_t DIRECTION_START_Y = 32;

// The `properties` a set_directions command declares; the start bits are clear.
std::int64_t direction_bits(bool left, bool top, bool x_dir, bool y_dir);

struct DirectionLetters {
    std::string right = "B", left = "T", top = "L", bottom = "R";
};

// The letters for the device's swap_xy, flip_x and flip_y settings.
DirectionLetters direction_letters(bool swap_xy, bool flip_x, bool flip_y);

} // namespace vantrel::link
