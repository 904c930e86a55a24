#pragma once
// Random edits of a text for the parsers' fuzz tests: 1 to max_edits insertions of an alphabet
// character, deletions and byte replacements; with long_runs also runs of up to 300 digits or
// exponent characters, the input that once made number scanning slow.
#include <random>
#include <string>
#include <string_view>

namespace vantrel::geom::testing {

inline std::string mutate_text(std::mt19937& rng, std::string s, std::string_view alphabet,
                               int max_edits, bool long_runs = false) {
    const int edits = 1 + static_cast<int>(rng() % static_cast<unsigned>(max_edits));
    for (int k = 0; k < edits; ++k) {
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % (long_runs ? 4 : 3)) {
        case 0:
            s.insert(s.begin() + at, alphabet[rng() % alphabet.size()]);
            break;
        case 1:
            if (at < s.size())
                s.erase(at, 1);
            break;
        case 2:
            if (at < s.size())
                s[at] = static_cast<char>(rng() % 256);
            break;
        default:
            s.insert(at, std::string(1 + rng() % 300, "9e-"[rng() % 3]));
        }
    }
    return s;
}

} // namespace vantrel::geom::testing
