/*
 * A fixed table of interface languages, looked up by index or by code.
 */
#include "gui/languages.h"

#include <array>
#include <charconv>

namespace vantrel::gui {
namespace {
constexpr std::array<Language, 2> table{{{0, "en", "English"}, {1, "zh", "Chinese"}}};
}

std::span<const Language> supported_languages() { return table; }

std::optional<Language> language_at(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(table.size()))
        return std::nullopt;
    return table[static_cast<std::size_t>(index)];
}

std::optional<Language> find_language(std::string_view text) {
    std::int64_t index = 0;
    // Text that is wholly an integer is used only as an index, so '7' or '-1' gives nothing;
    // trailing characters or overflow send it on to the code comparison.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size())
        return language_at(index);
    for (const auto& language : table)
        if (text == language.code)
            return language;
    return std::nullopt;
}

} // namespace vantrel::gui
