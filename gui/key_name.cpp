/*
 * Builds the name a key press is bound under from a KeyInfo. It writes the modifier prefixes in
 * the order control, alt, shift, meta, then the key's own text: a function number, a fixed name
 * from the table, or the character in UTF-8. The whole result is then lower-cased in ASCII.
 */
#include "gui/key_name.h"

#include "platform/geom/ascii_case.h"

#include <array>
#include <utility>

namespace vantrel::gui {
namespace {

// Names for the NamedKey values that have no rule of their own in key_name; None, Function, Insert
// and the three modifiers are handled there and are not listed.
constexpr std::array<std::pair<NamedKey, const char*>, 43> named_keys{{
    {NamedKey::Numpad0, "numpad0"}, {NamedKey::Numpad1, "numpad1"},
    {NamedKey::Numpad2, "numpad2"}, {NamedKey::Numpad3, "numpad3"},
    {NamedKey::Numpad4, "numpad4"}, {NamedKey::Numpad5, "numpad5"},
    {NamedKey::Numpad6, "numpad6"}, {NamedKey::Numpad7, "numpad7"},
    {NamedKey::Numpad8, "numpad8"}, {NamedKey::Numpad9, "numpad9"},
    {NamedKey::NumpadAdd, "numpad_add"}, {NamedKey::NumpadSubtract, "numpad_subtract"},
    {NamedKey::NumpadMultiply, "numpad_multiply"}, {NamedKey::NumpadDivide, "numpad_divide"},
    {NamedKey::NumpadDecimal, "numpad."}, {NamedKey::NumpadEnter, "numpad_enter"},
    {NamedKey::NumpadRight, "numpad_right"}, {NamedKey::NumpadLeft, "numpad_left"},
    {NamedKey::NumpadUp, "numpad_up"}, {NamedKey::NumpadDown, "numpad_down"},
    {NamedKey::NumpadDelete, "numpad_delete"}, {NamedKey::NumpadInsert, "numpad_insert"},
    {NamedKey::NumpadPageUp, "numpad_pgup"}, {NamedKey::NumpadPageDown, "numpad_pgdn"},
    {NamedKey::Add, "+"}, {NamedKey::End, "end"}, {NamedKey::NumLock, "numlock"},
    {NamedKey::Scroll, "scroll"}, {NamedKey::Home, "home"}, {NamedKey::Down, "down"},
    {NamedKey::Up, "up"}, {NamedKey::Right, "right"}, {NamedKey::Left, "left"},
    {NamedKey::Escape, "escape"}, {NamedKey::Back, "back"}, {NamedKey::Pause, "pause"},
    {NamedKey::PageDown, "pagedown"}, {NamedKey::PageUp, "pageup"}, {NamedKey::Print, "print"},
    {NamedKey::Return, "return"}, {NamedKey::Space, "space"}, {NamedKey::Tab, "tab"},
    {NamedKey::Delete, "delete"},
}};

// Encodes one code point as UTF-8 in one to four bytes, chosen by its range; for example U+00C9 is
// below 0x800, so it becomes 0xC0|(0xC9>>6) = 0xC3 followed by 0x80|(0xC9&0x3F) = 0x89.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<std::string> key_name(const KeyInfo& key) {
    // Checked before any prefix is built, so a lone modifier press gives nothing even when its own
    // flag is set, as Shift alone with shift true.
    if (key.key == NamedKey::Control || key.key == NamedKey::Alt || key.key == NamedKey::Shift)
        return std::nullopt;
    std::string name;
    if (key.control)
        name += "control+";
    if (key.alt)
        name += "alt+";
    if (key.shift)
        name += "shift+";
    if (key.meta)
        name += "meta+";
    if (key.key == NamedKey::Function) {
        name += "f" + std::to_string(key.function_number);
    } else if (key.key == NamedKey::Insert) {
        name += "insert";
    } else if (key.key != NamedKey::None) {
        // Linear search of the table; a NamedKey it did not list would leave only the prefixes in
        // the name.
        for (const auto& [named, text] : named_keys)
            if (named == key.key)
                name += text;
    } else {
        append_utf8(name, key.character);
    }
    // ASCII only: lower-casing by the locale would make the stored names depend on it.
    return geom::ascii_lower(name);
}

} // namespace vantrel::gui
