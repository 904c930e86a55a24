#pragma once
// Letter case by ASCII alone, the same in every locale: names, keywords and file extensions
// compared or stored in lower case never depend on the user's language, and bytes of UTF-8
// text beyond ASCII stay as they are.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::geom {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

// Equal but for the case of ASCII letters.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

} // namespace vantrel::geom
