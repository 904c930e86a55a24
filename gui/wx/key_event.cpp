/*
 * Turns a toolkit key event into a KeyInfo: the four modifier flags, then one of the named keys, a
 * numbered function key or a plain character. Function keys are checked first, then the table, and
 * any other code is kept as a character. get_key_name hands the result to the naming rules in
 * key_name, which may give nothing.
 */
#include "gui/wx/key_event.h"

#include <array>
#include <utility>

namespace vantrel::gui {
namespace {

// The numpad Home, End, Space and Tab rows map to the same names as the main keys, so both keys
// give one binding name.
constexpr std::array<std::pair<int, NamedKey>, 51> toolkit_keys{{
    {WXK_CONTROL, NamedKey::Control},
    {WXK_ALT, NamedKey::Alt},
    {WXK_SHIFT, NamedKey::Shift},
    {WXK_NUMPAD0, NamedKey::Numpad0},
    {WXK_NUMPAD1, NamedKey::Numpad1},
    {WXK_NUMPAD2, NamedKey::Numpad2},
    {WXK_NUMPAD3, NamedKey::Numpad3},
    {WXK_NUMPAD4, NamedKey::Numpad4},
    {WXK_NUMPAD5, NamedKey::Numpad5},
    {WXK_NUMPAD6, NamedKey::Numpad6},
    {WXK_NUMPAD7, NamedKey::Numpad7},
    {WXK_NUMPAD8, NamedKey::Numpad8},
    {WXK_NUMPAD9, NamedKey::Numpad9},
    {WXK_NUMPAD_ADD, NamedKey::NumpadAdd},
    {WXK_NUMPAD_SUBTRACT, NamedKey::NumpadSubtract},
    {WXK_NUMPAD_MULTIPLY, NamedKey::NumpadMultiply},
    {WXK_NUMPAD_DIVIDE, NamedKey::NumpadDivide},
    {WXK_NUMPAD_DECIMAL, NamedKey::NumpadDecimal},
    {WXK_NUMPAD_ENTER, NamedKey::NumpadEnter},
    {WXK_NUMPAD_RIGHT, NamedKey::NumpadRight},
    {WXK_NUMPAD_LEFT, NamedKey::NumpadLeft},
    {WXK_NUMPAD_UP, NamedKey::NumpadUp},
    {WXK_NUMPAD_DOWN, NamedKey::NumpadDown},
    {WXK_NUMPAD_DELETE, NamedKey::NumpadDelete},
    {WXK_NUMPAD_INSERT, NamedKey::NumpadInsert},
    {WXK_NUMPAD_PAGEUP, NamedKey::NumpadPageUp},
    {WXK_NUMPAD_PAGEDOWN, NamedKey::NumpadPageDown},
    {WXK_ADD, NamedKey::Add},
    {WXK_END, NamedKey::End},
    {WXK_NUMLOCK, NamedKey::NumLock},
    {WXK_SCROLL, NamedKey::Scroll},
    {WXK_HOME, NamedKey::Home},
    {WXK_DOWN, NamedKey::Down},
    {WXK_UP, NamedKey::Up},
    {WXK_RIGHT, NamedKey::Right},
    {WXK_LEFT, NamedKey::Left},
    {WXK_ESCAPE, NamedKey::Escape},
    {WXK_BACK, NamedKey::Back},
    {WXK_PAUSE, NamedKey::Pause},
    {WXK_PAGEDOWN, NamedKey::PageDown},
    {WXK_PAGEUP, NamedKey::PageUp},
    {WXK_PRINT, NamedKey::Print},
    {WXK_RETURN, NamedKey::Return},
    {WXK_SPACE, NamedKey::Space},
    {WXK_TAB, NamedKey::Tab},
    {WXK_DELETE, NamedKey::Delete},
    {WXK_INSERT, NamedKey::Insert},
    {WXK_NUMPAD_HOME, NamedKey::Home},
    {WXK_NUMPAD_END, NamedKey::End},
    {WXK_NUMPAD_SPACE, NamedKey::Space},
    {WXK_NUMPAD_TAB, NamedKey::Tab},
}};

} // namespace

KeyInfo key_info(const wxKeyEvent& event) {
    KeyInfo key;
    int modifiers = event.GetModifiers();
    // Each modifier is read on its own, so Ctrl+Shift sets both flags.
    key.control = (modifiers & wxMOD_CONTROL) != 0;
    key.alt = (modifiers & wxMOD_ALT) != 0;
    key.shift = (modifiers & wxMOD_SHIFT) != 0;
    key.meta = (modifiers & wxMOD_META) != 0;
    int code = event.GetKeyCode();
    // Only F1 to F16 become numbered function keys: F3 gives function_number 3. Codes from F17 to
    // F24 go on to the table and then become characters.
    if (code >= WXK_F1 && code <= WXK_F24 && code - WXK_F1 < 16) {
        key.key = NamedKey::Function;
        key.function_number = code - WXK_F1 + 1;
        return key;
    }
    // A linear scan of the table; the first matching code wins.
    for (const auto& [toolkit, named] : toolkit_keys) {
        if (toolkit == code) {
            key.key = named;
            return key;
        }
    }
    // Any other code is kept as a character: the letter A (code 65) gives character 65.
    key.character = static_cast<char32_t>(code);
    return key;
}

std::optional<std::string> get_key_name(const wxKeyEvent& event) {
    return key_name(key_info(event));
}

} // namespace vantrel::gui
