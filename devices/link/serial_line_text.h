#pragma once
// What a device sends back, made safe to echo: lines assembled from raw reads with a cap
// on their length, UTF-8 checked, and control characters removed so that a device can never
// drive the user's terminal (escape sequences, carriage returns, bells).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel::link {

// Length of the UTF-8 sequence at text[at] with its code point, or 0 when it is not valid
// (overlong, surrogate, beyond U+10FFFF, truncated).
std::size_t decode_utf8(std::string_view text, std::size_t at, int& code_point);
bool is_valid_utf8(std::string_view text);

// The text without C0 controls (tab kept), DEL and C1 controls; text must be valid UTF-8.
std::string printable_line(std::string_view text);

class LineAssembler {
public:
    static constexpr std::size_t kDefaultMaxLineBytes = 1024;
    explicit LineAssembler(std::size_t max_line_bytes = kDefaultMaxLineBytes);

    // Appends bytes and calls on_line for each finished line, without its newline. A line
    // that reaches the cap is handed on at the last whole UTF-8 character before it and the
    // rest starts the next line. Returns false, keeping nothing, once on_line returns false.
    bool feed(std::string_view bytes, const std::function<bool(std::string_view)>& on_line);
    void clear() { pending_.clear(); }

private:
    std::size_t max_line_bytes_;
    std::string pending_;
};

} // namespace vantrel::link
