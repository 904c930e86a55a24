/*
 * Holds the two plotter languages and turns a stored type name or a point into that language's
 * text. find_language trims blanks, compares case-insensitively and returns a pointer into the
 * static table, or null; point_piece picks a format by flag and fills in the two coordinates.
 */
#include "devices/plotter/plotter_language.h"

#include "platform/geom/ascii_case.h"

#include <array>
#include <fmt/format.h>

namespace vantrel::plotter {
namespace {

// The formats use positional fields, so a coordinate can appear twice, as in a travel piece.
constexpr std::array<PlotterLanguage, 2> languages{{
    {"HPGL", "IN;PA;", "PU{0},{1};PD{0},{1}", ",{0},{1}", ",{0},{1};PU{0},{1};", ";", "PU0,0;",
     "!PG;", "PU;"},
    {"DMPL", ";:H A L0 ECN U V10 ", "U{0},{1} D{0},{1} ", ",{0},{1} ", ",{0},{1} U{0},{1} ", "",
     "U0,0 ", "U0,0 F662 @", "U "},
}};

// Only outer blanks go: "\tDmPl" becomes "DmPl", but "HP GL" keeps its space and matches no
// language.
std::string_view without_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

const PlotterLanguage* find_language(std::string_view name) {
    const std::string_view word = without_blanks(name);
    for (const auto& language : languages)
        if (geom::ascii_iequals(language.name, word))
            return &language;
    return nullptr;
}

std::string unknown_language_text(std::string_view name) {
    return fmt::format("the plotter's type \"{}\" is neither HPGL nor DMPL", name);
}

// Flag 0 travels, 1 cuts and 2 closes; any other flag gives nullopt.
std::optional<std::string> point_piece(const PlotterLanguage& language, int flag,
                                       std::int64_t first, std::int64_t second) {
    std::string_view format;
    switch (flag) {
    case 0:
        format = language.travel;
        break;
    case 1:
        format = language.cut;
        break;
    case 2:
        format = language.closing;
        break;
    default:
        return std::nullopt;
    }
    return fmt::format(fmt::runtime(format), first, second);
}

} // namespace vantrel::plotter
