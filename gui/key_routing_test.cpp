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

} // namespace
} // namespace vantrel::gui
