/*
 * Tests viewBox fitting and both attribute parsers. The parameterised table fits a 100 x 50 box
 * into a 200 x 200 viewport at (10, 20). It runs under none, every alignment with meet and with
 * slice, and two spelling variants, and compares whole matrices exactly. Separate tests cover a
 * viewBox with a shifted origin, and the texts each parser accepts or refuses.
 */
#include "platform/geom/viewbox.h"

#include <gtest/gtest.h>

namespace vantrel::geom {
namespace {

struct FitCase {
    const char* name;
    const char* aspect;
    Matrix expected;
};

class ViewBoxFit : public ::testing::TestWithParam<FitCase> {};

// viewBox 0 0 100 50 into a 200 x 200 viewport at (10, 20): meet scales by 2 (100 units of
// vertical slack), slice by 4 (200 units of horizontal overflow).
TEST_P(ViewBoxFit, Matrix) {
    auto aspect = PreserveAspectRatio::parse(GetParam().aspect);
    ASSERT_TRUE(aspect) << GetParam().aspect;
    // Exact equality holds here because every scale and offset is a small integer that doubles
    // represent exactly.
    auto m = viewbox_transform({0, 0, 100, 50}, {10, 20, 200, 200}, *aspect);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, GetParam().expected);
}

// Meet (scale 2) leaves 200 - 50*2 = 100 units of vertical slack. YMin, YMid and YMax therefore
// give f = 20, 70 and 120, while e stays at 10 for every column. Slice (scale 4) overflows
// horizontally by 200 - 100*4 = -200. XMin, XMid and XMax therefore give e = 10, -90 and -190,
// while f stays at 20.
INSTANTIATE_TEST_SUITE_P(
    Rows, ViewBoxFit,
    ::testing::Values(FitCase{"none", "none", Matrix(2, 0, 0, 4, 10, 20)},
                      FitCase{"xMinYMin_meet", "xMinYMin", Matrix(2, 0, 0, 2, 10, 20)},
                      FitCase{"xMidYMin_meet", "xMidYMin meet", Matrix(2, 0, 0, 2, 10, 20)},
                      FitCase{"xMaxYMin_meet", "xMaxYMin", Matrix(2, 0, 0, 2, 10, 20)},
                      FitCase{"xMinYMid_meet", "xMinYMid", Matrix(2, 0, 0, 2, 10, 70)},
                      FitCase{"xMidYMid_meet", "xMidYMid", Matrix(2, 0, 0, 2, 10, 70)},
                      FitCase{"xMaxYMid_meet", "xMaxYMid", Matrix(2, 0, 0, 2, 10, 70)},
                      FitCase{"xMinYMax_meet", "xMinYMax", Matrix(2, 0, 0, 2, 10, 120)},
                      FitCase{"xMidYMax_meet", "xMidYMax", Matrix(2, 0, 0, 2, 10, 120)},
                      FitCase{"xMaxYMax_meet", "xMaxYMax", Matrix(2, 0, 0, 2, 10, 120)},
                      FitCase{"xMinYMin_slice", "xMinYMin slice", Matrix(4, 0, 0, 4, 10, 20)},
                      FitCase{"xMidYMin_slice", "xMidYMin slice", Matrix(4, 0, 0, 4, -90, 20)},
                      FitCase{"xMaxYMin_slice", "xMaxYMin slice", Matrix(4, 0, 0, 4, -190, 20)},
                      FitCase{"xMinYMid_slice", "xMinYMid slice", Matrix(4, 0, 0, 4, 10, 20)},
                      FitCase{"xMidYMid_slice", "xMidYMid slice", Matrix(4, 0, 0, 4, -90, 20)},
                      FitCase{"xMaxYMid_slice", "xMaxYMid slice", Matrix(4, 0, 0, 4, -190, 20)},
                      FitCase{"xMinYMax_slice", "xMinYMax slice", Matrix(4, 0, 0, 4, 10, 20)},
                      FitCase{"xMidYMax_slice", "xMidYMax slice", Matrix(4, 0, 0, 4, -90, 20)},
                      FitCase{"xMaxYMax_slice", "xMaxYMax slice", Matrix(4, 0, 0, 4, -190, 20)},
                      FitCase{"case_insensitive", "xMidyMid", Matrix(2, 0, 0, 2, 10, 70)},
                      FitCase{"upper_case_and_defer", " DEFER XMAXYMAX  MEET ",
                              Matrix(2, 0, 0, 2, 10, 120)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewBox, OffsetOrigin) {
    // The scale is 2 and e = 0 - 50*2 = -100, so the box corners (50, 50) and (150, 150) land on
    // the viewport corners.
    auto m = viewbox_transform({50, 50, 100, 100}, {0, 0, 200, 200});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->apply({50, 50}), Point(0, 0));
    EXPECT_EQ(m->apply({150, 150}), Point(200, 200));
}

TEST(ViewBox, Parse) {
    // Covers commas mixed with spaces and negative origins, too few numbers, a negative width, and
    // too many numbers. A zero width still parses but yields no matrix.
    EXPECT_EQ(ViewBox::parse("0 0 1172 794"), (ViewBox{0, 0, 1172, 794}));
    EXPECT_EQ(ViewBox::parse(" -1,-2, 3 4 "), (ViewBox{-1, -2, 3, 4}));
    EXPECT_FALSE(ViewBox::parse("0 0 10"));
    EXPECT_FALSE(ViewBox::parse("0 0 -10 10"));
    EXPECT_FALSE(ViewBox::parse("0 0 10 10 10"));
    EXPECT_FALSE(viewbox_transform({0, 0, 0, 10}, {0, 0, 10, 10}));
}

TEST(ViewBox, AspectParseRejects) {
    // Refused because an alignment word is required, even though defer, meet and slice are
    // optional.
    EXPECT_FALSE(PreserveAspectRatio::parse(""));
    EXPECT_FALSE(PreserveAspectRatio::parse("xMidYMid meat"));
    EXPECT_FALSE(PreserveAspectRatio::parse("middle"));
    EXPECT_FALSE(PreserveAspectRatio::parse("xMidYMid meet slice"));
    auto d = PreserveAspectRatio::parse("defer none");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->defer);
    EXPECT_EQ(d->align, Align::None);
}

} // namespace
} // namespace vantrel::geom
