#include "gui/key_routing.h"

namespace vantrel::gui {

KeyRoute route_key_down(const std::optional<std::string>& key_name, const KeyBinding& binding) {
    const std::optional<std::string> action = key_name ? binding(*key_name) : std::nullopt;
    if (!action)
        return {std::nullopt, true};
    return {*action + "\n", false};
}

KeyRoute route_key_up(const std::optional<std::string>& key_name, const KeyBinding& binding) {
    const std::optional<std::string> action = key_name ? binding(*key_name) : std::nullopt;
    if (!action)
        return {std::nullopt, true};
    if (!action->starts_with("+"))
        return {};
    return {"-" + action->substr(1) + "\n", false};
}

} // namespace vantrel::gui
