/*
 * Checks ViewMatrix by building each matrix from a lambda and mapping a point. The same test then
 * maps the result back through the inverse and checks that this leaves the matrix unchanged.
 * Further tests show that post-operations are ignored once a pre-operation makes the matrix
 * singular, and check the text form, the getters and Reset.
 */
#include "gui/scene/view_matrix.h"

#include <functional>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::gui {
namespace {

// One case: label names the test instance, build applies operations to a default (identity)
// ViewMatrix, and in must map to out.
struct MapCase {
    const char* label;
    std::function<void(ViewMatrix&)> build;
    geom::Point in;
    geom::Point out;
};

class ViewMatrixMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(ViewMatrixMaps, MapsThePoint) {
    ViewMatrix m;
    GetParam().build(m);
    geom::Point p = m.TransformPoint(GetParam().in);
    EXPECT_NEAR(p.x, GetParam().out.x, 1e-9);
    EXPECT_NEAR(p.y, GetParam().out.y, 1e-9);
    // The inverse brings the point back and leaves the matrix as it was.
    ViewMatrix before = m;
    geom::Point back = m.InverseTransformPoint(p);
    EXPECT_NEAR(back.x, GetParam().in.x, 1e-9);
    EXPECT_NEAR(back.y, GetParam().in.y, 1e-9);
    // Compared with the defaulted operator==, so any change to the stored matrix by the const
    // inverse call would fail here.
    EXPECT_EQ(m, before);
}

// A quarter turn in radians.
constexpr double quarter = std::numbers::pi / 2;

// The last argument names each instance after its label, so a failure shows the case.
INSTANTIATE_TEST_SUITE_P(
    Operations, ViewMatrixMaps,
    ::testing::Values(MapCase{"FromTranslation",
                              [](ViewMatrix& m) {
                                  m = ViewMatrix(geom::Matrix::translation(10, 20));
                              },
                              {0, 0},
                              {10, 20}},
                      MapCase{"PostScaleAfterTranslate",
                              [](ViewMatrix& m) {
                                  m.PostTranslate(10, 0);
                                  // (0, 0) is moved to (10, 0) and then scaled by 2 about the
                                  // origin, giving (20, 0).
                                  m.PostScale(2);
                              },
                              {0, 0},
                              {20, 0}},
                      MapCase{"PreScaleAfterTranslate",
                              [](ViewMatrix& m) {
                                  m.PostTranslate(10, 0);
                                  // The scale acts first, on (0, 0), which it leaves in place; the
                                  // translate then gives (10, 0).
                                  m.PreScale(2);
                              },
                              {0, 0},
                              {10, 0}},
                      MapCase{"PreScaleActsBeforeTranslate",
                              [](ViewMatrix& m) {
                                  m.PostTranslate(10, 0);
                                  // (1, 1) is scaled to (2, 2) before the translate adds 10,
                                  // giving (12, 2).
                                  m.PreScale(2);
                              },
                              {1, 1},
                              {12, 2}},
                      MapCase{"PostRotateAboutCentreKeepsCentre",
                              [](ViewMatrix& m) { m.PostRotate(quarter, 100, 0); },
                              {100, 0},
                              {100, 0}},
                      MapCase{"PostRotateAboutCentre",
                              [](ViewMatrix& m) { m.PostRotate(quarter, 100, 0); },
                              {200, 0},
                              {100, 100}},
                      MapCase{"PreRotateActsBeforeScale",
                              [](ViewMatrix& m) {
                                  m.PostScale(2, 3);
                                  // The expected (0, 3) is the quarter turn taking (1, 0) to (0,
                                  // 1), which the earlier scale then stretches by 3 in y.
                                  m.PreRotate(quarter);
                              },
                              {1, 0},
                              {0, 3}},
                      MapCase{"PostScaleAboutCentre",
                              [](ViewMatrix& m) { m.PostScale(2, 2, 10, 10); },
                              {20, 10},
                              {30, 10}},
                      MapCase{"PreTranslateScaled",
                              [](ViewMatrix& m) {
                                  m.PostScale(2);
                                  // (0, 0) is translated to (5, 0) first and then doubled to (10,
                                  // 0).
                                  m.PreTranslate(5, 0);
                              },
                              {0, 0},
                              {10, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ViewMatrix, SingularMatrixIgnoresPostOperations) {
    ViewMatrix m;
    // A pre-operation never checks for an inverse, so this zero x scale does make the matrix
    // singular.
    m.PreScale(0, 1);
    ViewMatrix before = m;
    m.PostTranslate(5, 5);
    m.PostScale(3);
    EXPECT_EQ(m, before);
    // and its inverse map is no map at all, rather than a division by zero
    EXPECT_EQ(m.InverseTransformPoint({3, 4}), (geom::Point{3, 4}));
}

TEST(ViewMatrix, TextListsTheThreeByThreeForm) {
    // The six values fill a, b, c, d, e, f in order, as the getter checks below confirm.
    ViewMatrix m(geom::Matrix(1, 2, 3, 4, 5.5, -6));
    EXPECT_EQ(m.to_string(), "[1.000000, 2.000000, 0.000000,\n 3.000000, 4.000000, 0.000000,\n "
                             "5.500000, -6.000000, 1.000000]");
    EXPECT_EQ(m.GetScaleX(), 1);
    EXPECT_EQ(m.GetSkewX(), 2);
    EXPECT_EQ(m.GetSkewY(), 3);
    EXPECT_EQ(m.GetScaleY(), 4);
    EXPECT_EQ(m.GetTranslateX(), 5.5);
    EXPECT_EQ(m.GetTranslateY(), -6);
    m.Reset();
    EXPECT_TRUE(m.matrix().is_identity());
}

} // namespace
} // namespace vantrel::gui
