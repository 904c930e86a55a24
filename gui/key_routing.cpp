#include "gui/key_routing.h"

#include "platform/geom/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace vantrel::gui {

KeyRoute route_key_down(const std::optional<std::string>& key_name, const KeyBinding& binding) {
    const std::optional<std::string> action = key_name ? binding(*key_name) : std::nullopt;
    if (!action)
        return {std::nullopt, true};
    return {*action, false};
}

KeyRoute route_key_up(const std::optional<std::string>& key_name, const KeyBinding& binding) {
    const std::optional<std::string> action = key_name ? binding(*key_name) : std::nullopt;
    if (!action)
        return {std::nullopt, true};
    if (!action->starts_with("+"))
        return {};
    return {"-" + action->substr(1), false};
}

std::optional<std::string> window_opened_by(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back(word);
    if (parts.size() < 3 || parts[0] != "window")
        return std::nullopt;
    const std::string action = geom::ascii_lower(parts[1]);
    if (action != "open" && action != "toggle")
        return std::nullopt;
    return parts[2];
}

} // namespace vantrel::gui
