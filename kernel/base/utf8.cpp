/*
 * Scans the text one sequence at a time, keeping each well-formed UTF-8 sequence and turning each
 * byte that cannot start one into the three bytes of U+FFFD. A copy is built only once the first
 * bad byte is met, so clean input is returned as it came.
 */
#include "kernel/base/utf8.h"

namespace vantrel {

std::string valid_utf8(std::string text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    bool clean = true;
    std::string out;
    while (i < text.size()) {
        unsigned char c = byte(i);
        std::size_t length = 0;
        // Lead bytes C0, C1 and F5 and above, bare continuation bytes and sequences cut short by
        // the end all fail every branch and keep length 0.
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF && continuation(i + 1))
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            unsigned char c1 = byte(i + 1);
            bool overlong = c == 0xE0 && c1 < 0xA0;
            bool surrogate = c == 0xED && c1 >= 0xA0;
            length = overlong || surrogate ? 0 : 3;
        } else if (c >= 0xF0 && c <= 0xF4 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            unsigned char c1 = byte(i + 1);
            bool overlong = c == 0xF0 && c1 < 0x90;
            bool too_high = c == 0xF4 && c1 >= 0x90;
            length = overlong || too_high ? 0 : 4;
        }
        if (length == 0) {
            if (clean) {
                // Everything before i was valid, so that prefix is copied once here.
                out.assign(text, 0, i);
                clean = false;
            }
            out += "\xEF\xBF\xBD";
            // Only the one bad byte is replaced and scanning resumes at the next, so continuation
            // bytes left behind each become a replacement too.
            ++i;
            continue;
        }
        if (!clean)
            out.append(text, i, length);
        i += length;
    }
    return clean ? text : out;
}

// Counts the bytes that are not continuation bytes, which equals the characters only for valid
// text.
std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace vantrel
