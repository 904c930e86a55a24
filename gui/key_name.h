#pragma once
// The text a key press is bound under ("control+shift+a", "alt+f3", "numpad."): modifier
// prefixes in a fixed order, then the key's own name, all lower case. The toolkit adapter turns
// its key event into a KeyInfo, so the naming rules are tested without a display.
#include <optional>
#include <string>

namespace vantrel::gui {

enum class NamedKey {
    None, // a character key: KeyInfo::character holds its code
    Control,
    Alt,
    Shift,
    Function, // KeyInfo::function_number holds 1..16
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal, NumpadEnter,
    NumpadRight, NumpadLeft, NumpadUp, NumpadDown, NumpadDelete, NumpadInsert, NumpadPageUp,
    NumpadPageDown,
    Add, // the toolkit's separate "add" key
    End, NumLock, Scroll, Home, Down, Up, Right, Left, Escape, Back, Pause, PageDown, PageUp,
    Print, Return, Space, Tab, Delete, Insert,
};

struct KeyInfo {
    NamedKey key = NamedKey::None;
    char32_t character = 0;
    int function_number = 0;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
};

// Nothing for a press of Ctrl, Alt or Shift alone, so no binding fires on it.
std::optional<std::string> key_name(const KeyInfo& key);

} // namespace vantrel::gui
