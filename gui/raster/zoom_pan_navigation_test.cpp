/*
 * Checks the three rules of ZoomPanNavigation. A wheel turn keeps the picture point under the
 * pointer and returns true only for a real step. A drag pans by the sum of its window deltas
 * whatever the zoom. A fit picks the smaller of the two axis scales and centres the box.
 */
#include "gui/raster/zoom_pan_navigation.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// The scale and shear terms get a tighter tolerance than the translation terms e and f, which hold
// window-pixel sized values.
void expect_near(const geom::Matrix& got, const geom::Matrix& want) {
    EXPECT_NEAR(got.a, want.a, 1e-12);
    EXPECT_NEAR(got.b, want.b, 1e-12);
    EXPECT_NEAR(got.c, want.c, 1e-12);
    EXPECT_NEAR(got.d, want.d, 1e-12);
    EXPECT_NEAR(got.e, want.e, 1e-9);
    EXPECT_NEAR(got.f, want.f, 1e-9);
}

struct WheelCase {
    const char* name;
    int rotation;
    bool invert;
    // A factor of 1 means wheel must report no change and leave the scale at 2.
    double factor; // 1: no change
};

class Wheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheel, ZoomsAboutThePointer) {
    const WheelCase& c = GetParam();
    ZoomPanNavigation nav;
    nav.set_view(ViewMatrix(geom::Matrix::scaling(2, 2)));
    const geom::Point pointer{100, 50};
    // At scale 2 the pointer (100,50) lies over picture point (50,25), which must still map to
    // (100,50) after the zoom.
    const geom::Point under = nav.picture_point(pointer);
    EXPECT_EQ(nav.wheel(c.rotation, pointer, c.invert), c.factor != 1);
    EXPECT_NEAR(nav.view().GetScaleX(), 2 * c.factor, 1e-12);
    // The picture point under the pointer stays under it.
    const geom::Point still = nav.view().TransformPoint(under);
    EXPECT_NEAR(still.x, pointer.x, 1e-9);
    EXPECT_NEAR(still.y, pointer.y, 1e-9);
}

// Rotations of 1 and -1 are not steps and 2 is; ±120 is one notch, and invert swaps the two
// factors.
INSTANTIATE_TEST_SUITE_P(Turns, Wheel,
                         ::testing::Values(WheelCase{"NotchUpZoomsIn", 120, false, 1.1},
                                           WheelCase{"NotchDownZoomsOut", -120, false, 0.9},
                                           WheelCase{"InvertSwapsUp", 120, true, 0.9},
                                           WheelCase{"InvertSwapsDown", -120, true, 1.1},
                                           WheelCase{"ATouchOfOneIsNoStep", 1, false, 1.0},
                                           WheelCase{"ATouchOfMinusOneIsNoStep", -1, false, 1.0},
                                           WheelCase{"JustPastOneIsAStep", 2, false, 1.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomPanNavigation, ALeftOrMiddleDragPansByTheWindowDelta) {
    ZoomPanNavigation nav;
    nav.set_view(ViewMatrix(geom::Matrix::scaling(3, 3)));
    EXPECT_FALSE(nav.move({10, 10})) << "no button held: nothing moves";
    nav.press({100, 100});
    EXPECT_TRUE(nav.dragging());
    // The picture anchor is the press point through the view: 100 / 3 at scale 3.
    EXPECT_NEAR(nav.anchor_picture()->x, 100.0 / 3, 1e-12);
    EXPECT_TRUE(nav.move({130, 90}));
    EXPECT_FALSE(nav.move({130, 90})) << "no delta, no change";
    EXPECT_TRUE(nav.move({160, 80}));
    nav.release();
    EXPECT_FALSE(nav.dragging());
    EXPECT_FALSE(nav.move({500, 500}));
    // Post-translated: the pan is in window pixels whatever the zoom.
    expect_near(nav.view().matrix(),
                geom::Matrix::translation(60, -20) * geom::Matrix::scaling(3, 3));
}

TEST(ZoomPanNavigation, FitCentresTheBoxAtTheSmallerScale) {
    ZoomPanNavigation nav;
    nav.press({1, 1});
    // A 400×100 box in 800×600 could scale 2 across or 6 down; the smaller, 2, wins, and the box
    // centre (200,50) lands at the window centre (400,300).
    nav.fit({0, 0, 400, 100}, {800, 600});
    EXPECT_DOUBLE_EQ(nav.view().GetScaleX(), 2);
    EXPECT_DOUBLE_EQ(nav.view().GetScaleY(), 2);
    const geom::Point centre = nav.view().TransformPoint({200, 50});
    EXPECT_NEAR(centre.x, 400, 1e-9);
    EXPECT_NEAR(centre.y, 300, 1e-9);
    // A box of one column still fits (its width takes the scale 100, the height wins).
    nav.fit({5, 0, 5, 100}, {800, 600});
    EXPECT_DOUBLE_EQ(nav.view().GetScaleX(), 6);
}

} // namespace
} // namespace vantrel::gui
