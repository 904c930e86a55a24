/*
 * Maps key presses and releases to console lines through a binding lookup and decides which events
 * go on to the toolkit. FrameKeys records each key's name as it goes down, leaves menu
 * accelerators to the menus, then defers to route_key_down or route_key_up; KeyPresses tracks
 * which window each held key went down over.
 */
#include "gui/key_routing.h"

#include "platform/geom/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <iterator>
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
    // A bound line without a leading '+' did its work on the press: the release is neither written
    // nor passed on. '+right' releases as '-right'.
    if (!action->starts_with("+"))
        return {};
    return {"-" + action->substr(1), false};
}

KeyPresses::Window KeyPresses::press(int code, Window window) {
    // A code already held is a repeat and keeps the window of its first press.
    for (const auto& [down, over] : down_)
        if (down == code)
            return over;
    down_.emplace_back(code, window);
    return window;
}

KeyPresses::Window KeyPresses::release(int code) {
    for (auto it = down_.begin(); it != down_.end(); ++it)
        if (it->first == code) {
            const Window over = it->second;
            down_.erase(it);
            return over;
        }
    return nullptr;
}

bool is_menu_accelerator(std::string_view key) {
    static constexpr std::string_view keys[] = {
        "control+n", "control+o",       "control+s",          "control+shift+s",
        "control+w", "control+q",       "control+-",          "control++",
        "control+=", "control+shift+=", "control+numpad_add", "control+numpad_subtract"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

KeyRoute FrameKeys::down(int code, const std::optional<std::string>& name, bool here) {
    if (!here)
        return {};
    // The name is stored before the accelerator check, with repeats overwriting it, so a menu
    // key's release is still recognised under its press name.
    const auto known = std::find_if(names_.begin(), names_.end(),
                                    [code](const auto& entry) { return entry.first == code; });
    if (known == names_.end())
        names_.emplace_back(code, name);
    else
        known->second = name;
    if (name && is_menu_accelerator(*name))
        return {std::nullopt, true};
    return route_key_down(name, binding_);
}

KeyRoute FrameKeys::up(int code, const std::optional<std::string>& name, bool here) {
    if (!here)
        return {};
    // Without a recorded press, as when it went to a window that routes no keys, the name given
    // now is used.
    std::optional<std::string> pressed = name;
    const auto known = std::find_if(names_.begin(), names_.end(),
                                    [code](const auto& entry) { return entry.first == code; });
    if (known != names_.end()) {
        pressed = std::move(known->second);
        names_.erase(known);
    }
    if (pressed && is_menu_accelerator(*pressed))
        return {std::nullopt, true};
    return route_key_up(pressed, binding_);
}

std::optional<std::string> window_opened_by(std::string_view line) {
    // Splits on whitespace, so a trailing newline or extra words are ignored; 'window' must match
    // exactly, the action is compared lower-cased, and the name keeps its case.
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
