#include "gui/key_routing.h"

#include <gtest/gtest.h>
#include <map>

namespace vantrel::gui {
namespace {

const std::map<std::string, std::string, std::less<>> keymap = {{"d", "+right"},
                                                                 {"home", "home"}};
std::optional<std::string> bound(std::string_view key) {
    auto it = keymap.find(key);
    return it == keymap.end() ? std::nullopt : std::optional<std::string>(it->second);
}

TEST(KeyRouting, HoldBindingsSendTheirReleaseHalf) {
    EXPECT_EQ(route_key_down("d", bound).line, "+right");
    EXPECT_EQ(route_key_up("d", bound).line, "-right");
}

TEST(KeyRouting, PlainBindingsSendNothingOnRelease) {
    EXPECT_EQ(route_key_down("home", bound).line, "home");
    const KeyRoute up = route_key_up("home", bound);
    EXPECT_FALSE(up.line);
    EXPECT_FALSE(up.skip);
}

TEST(KeyRouting, UnboundKeysGoOnToTheToolkit) {
    for (const KeyRoute& route :
         {route_key_down("down", bound), route_key_up("down", bound),
          route_key_down(std::nullopt, bound)}) {
        EXPECT_TRUE(route.skip);
        EXPECT_FALSE(route.line);
    }
}

TEST(KeyRouting, LinesThatOpenAWindowNameIt) {
    EXPECT_EQ(window_opened_by("window open JobSpooler\n"), "JobSpooler");
    EXPECT_EQ(window_opened_by("window Toggle Terminal extra"), "Terminal");
    for (const char* other :
         {"window close Terminal", "window open", "windows open X", "element delete", ""})
        EXPECT_FALSE(window_opened_by(other)) << other;
}

// Ctrl+W closes a tool window on its press; the repeats of the W held on and its release reach
// the main frame, which has the keyboard back, but went down over the window that closed.
TEST(KeyRouting, RepeatsAndTheReleaseBelongToTheWindowOfThePress) {
    constexpr int control = 308;
    constexpr int w = 'W';
    const int tool_window = 0, main_frame = 0;
    KeyPresses keys;
    EXPECT_EQ(keys.press(control, &tool_window), &tool_window);
    EXPECT_EQ(keys.press(w, &tool_window), &tool_window);
    EXPECT_EQ(keys.press(w, &main_frame), &tool_window) << "a repeat over the main frame";
    EXPECT_EQ(keys.release(w), &tool_window);
    EXPECT_EQ(keys.release(control), &tool_window);

    EXPECT_EQ(keys.press(w, &main_frame), &main_frame) << "a new press after the release";
    EXPECT_EQ(keys.release(w), &main_frame);
    EXPECT_EQ(keys.release(w), nullptr) << "released once";
}

// A frame's routing over what its windows hear: a release under the name of its press, the
// menus' keys left to the menus, a key that went down over another frame dropped.
TEST(KeyRouting, AFrameRoutesOnlyItsOwnPressesAndReleasesThemAsPressed) {
    const KeyBinding jog = [](std::string_view key) -> std::optional<std::string> {
        if (key == "a" || key == "w")
            return "+" + std::string(key);
        if (key == "control+shift+a")
            return "window open Navigation";
        return std::nullopt;
    };
    FrameKeys frame(jog);
    auto dropped = [](const KeyRoute& route) { return !route.line && !route.skip; };

    // Ctrl+Shift+A, Ctrl and Shift let go before the A.
    EXPECT_EQ(frame.down('A', "control+shift+a", true).line, "window open Navigation");
    const KeyRoute release = frame.up('A', "a", true);
    EXPECT_FALSE(release.line) << "the release half of a jog the press never started";
    EXPECT_FALSE(release.skip) << "a bound press's release stays with the binding";

    EXPECT_EQ(frame.down('A', "a", true).line, "+a");
    EXPECT_EQ(frame.down('A', "a", true).line, "+a") << "a repeat over the frame";
    EXPECT_EQ(frame.up('A', "a", true).line, "-a");

    // The W of a Ctrl+W that closed another window: its repeats and release come here.
    EXPECT_TRUE(dropped(frame.down('W', "control+w", false)));
    EXPECT_TRUE(dropped(frame.up('W', "w", false)));

    // Ctrl+W pressed here is the menus', also when released as "w".
    EXPECT_TRUE(frame.down('W', "control+w", true).skip);
    const KeyRoute menu_release = frame.up('W', "w", true);
    EXPECT_TRUE(menu_release.skip);
    EXPECT_FALSE(menu_release.line);

    // A release whose press went to a window of the frame that routes no keys (a text field).
    EXPECT_EQ(frame.up('A', "a", true).line, "-a");
}

} // namespace
} // namespace vantrel::gui
