/*
 * Tests scene_event_for against a table: each RouteCase pairs a MouseInfo with the expected event
 * name or nothing, and the case's name becomes the test's name.
 */
#include "gui/mouse_routing.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct RouteCase {
    const char* name;
    MouseInfo mouse;
    std::optional<std::string> event;
};

class MouseRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(MouseRoute, GivesTheSceneEvent) {
    // Both sides are optionals, so a case that expects nullopt also checks that no event comes
    // out.
    EXPECT_EQ(scene_event_for(GetParam().mouse), GetParam().event);
}

// A wheel event with the given turn and no modifiers, uncaptured.
MouseInfo wheel(int rotation) {
    MouseInfo m;
    m.kind = MouseKind::wheel;
    m.rotation = rotation;
    return m;
}
// Takes m by value, so the lambda changes a copy and the MouseInfo passed in is left as it was.
template <class F> MouseInfo with(MouseInfo m, F change) {
    change(m);
    return m;
}
// An event of that kind with every other field at its default.
MouseInfo of(MouseKind kind) {
    MouseInfo m;
    m.kind = kind;
    return m;
}

// The cases pin the precedence rules: shift over control on the wheel, meta counted as control,
// alt over control on the right button, a turn of 1 ignored, and capture silencing the wheel and
// the double click.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseRoute,
    ::testing::Values(
        RouteCase{"WheelUp", wheel(120), "wheelup"},
        RouteCase{"WheelDown", wheel(-120), "wheeldown"},
        RouteCase{"CtrlWheel", with(wheel(120), [](auto& m) { m.control = true; }), "wheelup_ctrl"},
        RouteCase{"MetaWheelDown", with(wheel(-120), [](auto& m) { m.meta = true; }),
                  "wheeldown_ctrl"},
        RouteCase{"ShiftWheelIsHorizontal",
                  with(wheel(120), [](auto& m) { m.shift = m.control = true; }), "wheelleft"},
        RouteCase{"HorizontalAxis", with(wheel(-120), [](auto& m) { m.horizontal = true; }),
                  "wheelright"},
        RouteCase{"RotationOfOneIsNothing", wheel(1), std::nullopt},
        RouteCase{"WheelWhileCapturedIsNothing",
                  with(wheel(120), [](auto& m) { m.captured = true; }), std::nullopt},
        RouteCase{"Hover", of(MouseKind::motion), "hover"},
        RouteCase{"Drag", with(of(MouseKind::motion), [](auto& m) { m.dragging = true; }), "move"},
        RouteCase{"RightWithAltAndCtrl",
                  with(of(MouseKind::right_down), [](auto& m) { m.alt = m.control = true; }),
                  "rightdown+alt"},
        RouteCase{"RightWithCtrl",
                  with(of(MouseKind::right_down), [](auto& m) { m.control = true; }),
                  "rightdown+control"},
        RouteCase{"DoubleClickWhileCaptured",
                  with(of(MouseKind::left_double), [](auto& m) { m.captured = true; }),
                  std::nullopt},
        RouteCase{"PinchOut",
                  with(of(MouseKind::magnify), [](auto& m) { m.magnification = -0.1; }),
                  "zoom-out"},
        RouteCase{"GestureStep",
                  with(of(MouseKind::gesture_step), [](auto& m) { m.zoom_factor = 1.25; }),
                  "zoom 1.250000"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::gui
