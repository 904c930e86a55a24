#include "devices/plotter/plotter_language.h"

#include <array>
#include <fmt/format.h>

namespace vantrel::plotter {
namespace {

constexpr std::array<PlotterLanguage, 2> languages{{
    {"HPGL", "IN;PA;", "PU{0},{1};PD{0},{1}", ",{0},{1}", ",{0},{1};PU{0},{1};", ";", "PU0,0;",
     "!PG;"},
    {"DMPL", ";:H A L0 ECN U V10 ", "U{0},{1} D{0},{1} ", ",{0},{1} ", ",{0},{1} U{0},{1} ", "",
     "U0,0 ", "U0,0 F662 @"},
}};

} // namespace

const PlotterLanguage* find_language(std::string_view name) {
    for (const auto& language : languages)
        if (language.name == name)
            return &language;
    return nullptr;
}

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
