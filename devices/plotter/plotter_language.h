#pragma once
// The two output languages of the cutting plotter and the text of each piece. Every number
// pair is written y first: the plotter's first axis is the scene's vertical one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::plotter {

struct PlotterLanguage {
    std::string_view name;
    std::string_view start_tag;
    // Point pieces by pen flag; "{0}" is the first number, "{1}" the second. Where a piece
    // holds two pairs, both are the same point.
    std::string_view travel;  // flag 0: the pen goes up, moves, and is lowered at the point
    std::string_view cut;     // flag 1
    std::string_view closing; // flag 2: cut to the point, then lift the pen there
    // Ends the pen-down instruction that a travel or a cut piece leaves open, before a travel
    // piece or the finish tag.
    std::string_view open_end;
    // The finish tag, written in two parts.
    std::string_view finish_first;
    std::string_view finish_second;
    // Lifts the knife where it stands: how a job stopped before its end leaves the material.
    std::string_view knife_up;
};

// "HPGL" or "DMPL", read without regard to ASCII case and surrounding blanks (" hpgl" is
// HPGL); nothing for any other text (such a type writes no tags and no pieces).
const PlotterLanguage* find_language(std::string_view name);

// Why a type is refused: "the plotter's type \"<text>\" is neither HPGL nor DMPL".
std::string unknown_language_text(std::string_view name);

// Whether a piece of that flag leaves its pen-down instruction open (travel and cut do; the
// closing piece and the start tag, flag -1, end theirs).
constexpr bool leaves_open(int flag) {
    return flag == 0 || flag == 1;
}

// The piece for a point with that flag, with the numbers filled in; nothing for a flag other
// than 0, 1 or 2.
std::optional<std::string> point_piece(const PlotterLanguage& language, int flag,
                                       std::int64_t first, std::int64_t second);

} // namespace vantrel::plotter
