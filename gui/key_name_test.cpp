/*
 * Table-driven test of key_name: each KeyCase pairs a KeyInfo with the expected name, or nothing,
 * and its label becomes the test's name. The cases cover lone modifiers, function keys, keypad and
 * named keys, prefix order, lower-casing and UTF-8 output for a non-ASCII character.
 */
#include "gui/key_name.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct KeyCase {
    const char* label;
    KeyInfo key;
    std::optional<std::string> expected;
};

class KeyNameTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyNameTest, NamesThePress) { EXPECT_EQ(key_name(GetParam().key), GetParam().expected); }

// The helpers fill KeyInfo in field order (key, character, function number, control, alt, shift,
// meta) and leave meta off; only the PrefixOrder case sets it directly.
KeyInfo character(char32_t c, bool control = false, bool alt = false, bool shift = false) {
    return KeyInfo{NamedKey::None, c, 0, control, alt, shift, false};
}
KeyInfo named(NamedKey k, bool control = false, bool alt = false) {
    return KeyInfo{k, 0, 0, control, alt, false, false};
}
KeyInfo function(int n, bool alt = false) {
    return KeyInfo{NamedKey::Function, 0, n, false, alt, false, false};
}

// ControlShiftA passes an upper-case 'A' and expects it lower-cased after the prefixes.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyNameTest,
    ::testing::Values(
        KeyCase{"ShiftAloneIsNothing", KeyInfo{NamedKey::Shift, 0, 0, false, false, true, false},
                std::nullopt},
        KeyCase{"ControlAloneIsNothing", named(NamedKey::Control, true), std::nullopt},
        KeyCase{"AltF3", function(3, true), "alt+f3"},
        KeyCase{"F16", function(16), "f16"},
        KeyCase{"KeypadDecimal", named(NamedKey::NumpadDecimal), "numpad."},
        KeyCase{"KeypadPageDown", named(NamedKey::NumpadPageDown), "numpad_pgdn"},
        KeyCase{"ControlEscape", named(NamedKey::Escape, true), "control+escape"},
        KeyCase{"ControlShiftA", character('A', true, false, true), "control+shift+a"},
        KeyCase{"PrefixOrder", KeyInfo{NamedKey::None, 'X', 0, true, true, true, true},
                "control+alt+shift+meta+x"},
        KeyCase{"AddKey", named(NamedKey::Add), "+"},
        KeyCase{"Slash", character('/', true), "control+/"},
        KeyCase{"Backspace", named(NamedKey::Back), "back"},
        KeyCase{"NonAsciiCodeIsUtf8", character(U'\u00C9'), "\u00C9"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vantrel::gui
