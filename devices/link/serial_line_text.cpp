/*
 * Turns raw device bytes into printable lines. A UTF-8 decoder rejects malformed sequences, a
 * filter drops control characters, and an assembler splits on newlines and cuts over-long lines at
 * a character boundary.
 */
#include "devices/link/serial_line_text.h"

#include <algorithm>

namespace vantrel::link {
namespace {

// Bytes of the longest prefix that does not end inside a UTF-8 sequence: a sequence cut by
// the cap must not read as invalid.
std::size_t whole_character_prefix(std::string_view text) {
    // For "abc\xC3" the lead byte at back 1 needs 2 bytes, so 3 is returned. For "ab\xE2\x82" the
    // lead at back 2 needs 3, so 2 is returned. A complete "\xC3\xA9" is kept whole.
    const std::size_t lookback = std::min<std::size_t>(3, text.size());
    for (std::size_t back = 1; back <= lookback; ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte: keep looking for its lead
        const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return need > back ? text.size() - back : text.size();
    }
    // Three trailing continuation bytes with no lead byte in sight leave the text uncut.
    return text.size();
}

} // namespace

std::size_t decode_utf8(std::string_view text, std::size_t at, int& code_point) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    int value = 0;
    int minimum = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits. For "\xC3\xA9", 0x03 becomes (0x03 << 6) | 0x29 =
        // 0xE9.
        value = (value << 6) | (next & 0x3F);
    }
    // An overlong form such as "\xC0\x80" decodes to 0, below the 0x80 minimum, and is rejected.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    code_point = value;
    return length;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        int code_point = 0;
        const std::size_t length = decode_utf8(text, at, code_point);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string printable_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        int code_point = 0;
        // A byte that fails to decode advances by one and leaves code_point at 0, so it is dropped
        // as a control character.
        const std::size_t length = std::max<std::size_t>(1, decode_utf8(text, at, code_point));
        // C1 is judged by code point, so "\xC2\x9B" (U+009B) is dropped as a whole two-byte
        // sequence.
        const bool control = (code_point < 0x20 && code_point != '\t') || code_point == 0x7F ||
                             (code_point >= 0x80 && code_point <= 0x9F);
        if (!control)
            out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

LineAssembler::LineAssembler(std::size_t max_line_bytes)
    : max_line_bytes_(std::max<std::size_t>(max_line_bytes, 4)) {}

bool LineAssembler::feed(std::string_view bytes,
                         const std::function<bool(std::string_view)>& on_line) {
    for (char byte : bytes) {
        if (byte != '\n') {
            pending_.push_back(byte);
            // The cut comes when pending_ reaches the cap. With a cap of 8, "abcdefghij" yields
            // "abcdefgh" and then "ij" at the newline.
            if (pending_.size() < max_line_bytes_)
                continue;
            const std::size_t cut = whole_character_prefix(pending_);
            const std::string line = pending_.substr(0, cut);
            // The bytes past the cut stay pending and begin the next line.
            pending_.erase(0, cut);
            if (!on_line(line)) {
                // Clearing on refusal keeps the rest of a refused line from starting a later read.
                pending_.clear();
                return false;
            }
            continue;
        }
        // A moved-from string's contents are unspecified, hence the clear.
        const std::string line = std::move(pending_);
        pending_.clear();
        if (!on_line(line))
            return false;
    }
    return true;
}

} // namespace vantrel::link
