#pragma once
// What a key press or release of the scene panel or the tree does: a bound key writes its
// console line (a "+" binding writes its "-" half on release); an unbound key goes on to the
// toolkit, so it keeps its usual meaning there.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::gui {

struct KeyRoute {
    std::optional<std::string> line; // to write to the console (console_line adds the newline)
    bool skip = false;               // hand the event on to the toolkit
};

using KeyBinding = std::function<std::optional<std::string>(std::string_view key)>;

KeyRoute route_key_down(const std::optional<std::string>& key_name, const KeyBinding& binding);
KeyRoute route_key_up(const std::optional<std::string>& key_name, const KeyBinding& binding);

// Where each key now down went down: the keyboard's repeats and its release follow the focus,
// not the press. A frame routes the repeats and the release of a key only when the key went down
// over it: a key pressed over another window belongs to that window, so the Ctrl+W that closed
// it, still held as the keyboard comes back to the main frame, reaches no binding there (a jog
// on "w" would start or end). Windows are told apart by an identity the caller chooses.
class KeyPresses {
public:
    using Window = const void*;
    // A press of `code` (the toolkit's key code) over `window`; gives the window the key went
    // down over: this one, or an earlier one when this press is a repeat.
    Window press(int code, Window window);
    // A release: the window its press went down over, null when no press was seen.
    Window release(int code);

private:
    std::vector<std::pair<int, Window>> down_;
};

// The keys the main frame's menus and accelerators own (Ctrl+W, Ctrl+S, the zoom keys), by key
// name: a binding never takes them from the menus.
bool is_menu_accelerator(std::string_view key);

// The key routing of one frame: route_key_down and route_key_up over the presses and releases
// its windows hear, with the menus' keys left to the menus. A key that went down over another
// frame is dropped, its repeats and its release alike (KeyPresses tells). A release is routed
// under the name its press had, so a Ctrl or Shift let go first does not make it another key's
// ("a" for control+shift+a, whose "+left" would end a jog).
class FrameKeys {
public:
    explicit FrameKeys(KeyBinding binding)
        : binding_(std::move(binding)) {}

    // `code` is the toolkit's key code, `here` whether the key went down over this frame. A
    // route with neither line nor skip drops the event.
    KeyRoute down(int code, const std::optional<std::string>& name, bool here);
    KeyRoute up(int code, const std::optional<std::string>& name, bool here);

private:
    KeyBinding binding_;
    // The name each key down had, by key code.
    std::vector<std::pair<int, std::optional<std::string>>> names_;
};

// The window a console line opens ("window open NAME" or "window toggle NAME", the action in
// any case), so a key bound to a window can answer as the window's button does; nothing for
// any other line.
std::optional<std::string> window_opened_by(std::string_view line);

} // namespace vantrel::gui
