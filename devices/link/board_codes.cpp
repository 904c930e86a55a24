/*
 * Maps a poll's status byte to text, fakes a board's poll answer, packs direction booleans into
 * `properties` bits, and picks direction letters for the axis settings.
 */
#include "devices/link/board_codes.h"

#include <fmt/format.h>
#include <utility>

namespace vantrel::link {

std::string get_code_string_from_code(int code) {
    switch (code) {
    case STATUS_OK:
        return "OK";
    case STATUS_BUSY:
        return "Busy";
    case STATUS_ERROR:
        return "Rejected";
    case STATUS_FINISH:
        return "Finish";
    case STATUS_POWER:
        return "Low Power";
    case STATUS_BAD_STATE:
        return "Bad State";
    // Zero is not a board status byte; it reports a failed USB read.
    case 0:
        return "USB Failed";
    default:
        // Unlisted codes print as two lowercase hex digits, so 5 gives "UNK 05".
        return fmt::format("UNK {:02x}", code);
    }
}

std::array<std::uint8_t, 6> mock_status(std::mt19937& random) {
    // Only a draw of 0 among the 501 values 0..500 marks the poll as rejected.
    const bool rejected = std::uniform_int_distribution<int>(0, 500)(random) == 0;
    return {255, static_cast<std::uint8_t>(rejected ? STATUS_ERROR : STATUS_OK), 0, 0, 0, 1};
}

std::int64_t direction_bits(bool left, bool top, bool x_dir, bool y_dir) {
    std::int64_t bits = 0;
    if (left)
        bits |= DIRECTION_FLAG_LEFT;
    if (top)
        bits |= DIRECTION_FLAG_TOP;
    if (x_dir)
        bits |= DIRECTION_FLAG_X;
    if (y_dir)
        bits |= DIRECTION_FLAG_Y;
    return bits;
}

DirectionLetters direction_letters(bool swap_xy, bool flip_x, bool flip_y) {
    DirectionLetters letters;
    // Swapping replaces the default letters outright, and the flips then exchange pairs of
    // whatever letters are current.
    if (swap_xy)
        letters = DirectionLetters{"R", "L", "T", "B"};
    if (flip_x)
        std::swap(letters.left, letters.right);
    if (flip_y)
        std::swap(letters.top, letters.bottom);
    return letters;
}

} // namespace vantrel::link
