/*
 * These tests send named events through the scene to the root's handler and compare the resulting
 * view matrix with a scaling about the pointer or a translation. They cover each wheel setting,
 * middle and Alt+right drags, and pinch steps. They also cover fitting a viewport, or the bed,
 * into the window.
 */
#include "gui/scene/widgets/testing/widget_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using testing::WidgetFixture;

// One wheel or zoom event, run under the three settings it names.
struct WheelCase {
    const char* name;
    const char* event;
    bool wheel_pan, pan_invert, zoom_invert;
    geom::Matrix expected; // from an identity view, the pointer at (100, 50)
};

class Wheel : public WidgetFixture, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Wheel, ZoomsAboutThePointerOrPans) {
    const WheelCase& c = GetParam();
    kernel->set_attr("mouse_wheel_pan", Value(c.wheel_pan));
    kernel->set_attr("mouse_pan_invert", Value(c.pan_invert));
    kernel->set_attr("mouse_zoom_invert", Value(c.zoom_invert));
    // Only presses and plain wheels find the chain; the rest follow the last one.
    scene.event({100, 50}, "middledown");
    scene.event({100, 50}, "middleup");
    scene.event({100, 50}, c.event);
    const geom::Matrix m = scene.view().matrix();
    EXPECT_NEAR(m.a, c.expected.a, 1e-12);
    EXPECT_NEAR(m.d, c.expected.d, 1e-12);
    EXPECT_NEAR(m.e, c.expected.e, 1e-9);
    EXPECT_NEAR(m.f, c.expected.f, 1e-9);
    EXPECT_GT(host.refreshes, 0);
}

// These equal WHEEL_ZOOM and its inverse, so each wheel step is a factor of 1.1.
const double in = 1.1, out = 1 / 1.1;
// The pan cases move by WHEEL_PAN_PIXELS, 25, with the sign flipped by pan_invert. The
// PinchZoomsOut case shows that zoom-out ignores zoom_invert.
INSTANTIATE_TEST_SUITE_P(
    Events, Wheel,
    ::testing::Values(
        WheelCase{"UpZoomsIn", "wheelup", false, false, false, geom::Matrix::scaling(in, in, 100, 50)},
        WheelCase{"DownZoomsOut", "wheeldown", false, false, false,
                  geom::Matrix::scaling(out, out, 100, 50)},
        WheelCase{"InvertedUpZoomsOut", "wheelup", false, false, true,
                  geom::Matrix::scaling(out, out, 100, 50)},
        WheelCase{"WheelPanMovesUp", "wheelup", true, false, false, geom::Matrix::translation(0, -25)},
        WheelCase{"WheelPanInverted", "wheelup", true, true, false, geom::Matrix::translation(0, 25)},
        WheelCase{"WheelPanStillZoomsWithAModifier", "wheelup_ctrl", true, false, false,
                  geom::Matrix::scaling(in, in, 100, 50)},
        WheelCase{"LeftPans", "wheelleft", false, false, false, geom::Matrix::translation(-25, 0)},
        WheelCase{"PinchZoomsOut", "zoom-out", false, false, true,
                  geom::Matrix::scaling(out, out, 100, 50)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each move reports a step of (30,-10), and the view pans by each step, 60 right and 20 up in all.
TEST_F(WidgetFixture, AMiddleDragPansWithThePointer) {
    drag("middle", {{100, 100}, {130, 90}, {160, 80}});
    EXPECT_EQ(scene.view().matrix(), geom::Matrix::translation(60, -20));
}

// The moves put the pointer 50 and then 100 pixels right of the press, so the total zoom is
// exp(100/250) about (100,100), not the product of both steps.
TEST_F(WidgetFixture, AltRightDragZoomsAboutWhereItStarted) {
    scene.event({100, 100}, "rightdown+alt");
    scene.event({150, 100}, "move");
    scene.event({200, 100}, "move");
    const double zoom = std::exp(100 / 250.0);
    const geom::Matrix expected = geom::Matrix::scaling(zoom, zoom, 100, 100);
    EXPECT_NEAR(scene.view().matrix().a, expected.a, 1e-12);
    EXPECT_NEAR(scene.view().matrix().e, expected.e, 1e-9);
}

// The zoom before gesture-start changes nothing. After it, 1.5 and then 3 apply 1.5 and then 2.
// The unparsable step is skipped, leaving a scale of 3.
TEST_F(WidgetFixture, GestureStepsZoomOnlyAfterTheGestureStarts) {
    scene.event({0, 0}, "middledown"); // a press finds the chain the gesture goes along
    scene.event({0, 0}, "zoom 1.5");
    EXPECT_EQ(scene.view().matrix(), geom::Matrix());
    scene.event({0, 0}, "gesture-start");
    scene.event({0, 0}, "zoom 1.5");
    scene.event({0, 0}, "zoom 3");
    scene.event({0, 0}, "zoom words");
    EXPECT_DOUBLE_EQ(scene.view().matrix().a, 3.0);
}

// A viewport and lock flag with the scales expected on each axis in an 800 by 600 window.
struct FocusCase {
    const char* name;
    geom::BBox viewport;
    bool lock;
    double scale_x, scale_y;
};

class Focus : public WidgetFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(Focus, FitsTheViewportIntoTheWindow) {
    const FocusCase& c = GetParam();
    focus_viewport_scene(scene, c.viewport, {800, 600}, 0.0, c.lock);
    const ViewMatrix view = scene.view();
    EXPECT_DOUBLE_EQ(view.GetScaleX(), c.scale_x);
    EXPECT_DOUBLE_EQ(view.GetScaleY(), c.scale_y);
    // The viewport's centre lands in the window's centre.
    const geom::Point centre = view.TransformPoint(
        {(c.viewport.min_x + c.viewport.max_x) / 2, (c.viewport.min_y + c.viewport.max_y) / 2});
    EXPECT_NEAR(centre.x, 400, 1e-9);
    EXPECT_NEAR(centre.y, 300, 1e-9);
}

// A 400 by 100 viewport gives 800/400 = 2 across and 600/100 = 6 down, and lock takes the smaller,
// 2. With zero width the x scale is expected to be 100, and with lock the y scale of 6 is used for
// both axes.
INSTANTIATE_TEST_SUITE_P(
    Viewports, Focus,
    ::testing::Values(FocusCase{"LockTakesTheSmallerScale", {0, 0, 400, 100}, true, 2, 2},
                      FocusCase{"UnlockedScalesEachAxis", {0, 0, 400, 100}, false, 2, 6},
                      FocusCase{"ZeroWidthScalesBy100", {5, 0, 5, 100}, false, 100, 6},
                      FocusCase{"ZeroWidthLockedTakesTheOther", {5, 0, 5, 100}, true, 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected scale is the smaller window-to-bed ratio, with the bed grown by 1.2 so that a tenth
// is left on each side.
TEST_F(WidgetFixture, FocusingTheBedLeavesATenthAroundIt) {
    kernel->set_attr("bed_width", Value(std::int64_t{310}));
    kernel->set_attr("bed_height", Value(std::int64_t{210}));
    widgets.focus_bed({900, 600});
    const double scale = std::min(900 / (310 * 39.3701 * 1.2), 600 / (210 * 39.3701 * 1.2));
    EXPECT_DOUBLE_EQ(scene.view().GetScaleX(), scale);
}

} // namespace
} // namespace vantrel::gui
