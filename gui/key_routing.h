#pragma once
// What a key press or release of the scene panel or the tree does: a bound key writes its
// console line (a "+" binding writes its "-" half on release); an unbound key goes on to the
// toolkit, so it keeps its usual meaning there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

struct KeyRoute {
    std::optional<std::string> line; // to write to the console (console_line adds the newline)
    bool skip = false;               // hand the event on to the toolkit
};

using KeyBinding = std::function<std::optional<std::string>(std::string_view key)>;

KeyRoute route_key_down(const std::optional<std::string>& key_name, const KeyBinding& binding);
KeyRoute route_key_up(const std::optional<std::string>& key_name, const KeyBinding& binding);

// The window a console line opens ("window open NAME" or "window toggle NAME", the action in
// any case), so a key bound to a window can answer as the window's button does; nothing for
// any other line.
std::optional<std::string> window_opened_by(std::string_view line);

} // namespace vantrel::gui
