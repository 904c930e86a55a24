/*
 * Checks BBox through gtest cases. An empty box grows by the points and boxes included into it,
 * and containment and intersection honour inclusive edges. Corner transformation bounds the four
 * mapped corners, and a point range yields its bounding box.
 */
#include "platform/geom/bbox.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace vantrel::geom {
namespace {

TEST(BBox, EmptyUntilAPointIsIncluded) {
    BBox b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.width(), 0);
    b.include(Point{3, 4});
    EXPECT_FALSE(b.empty());
    // One included point gives a zero-size box that is not empty and equals the box with both
    // corners at that point.
    EXPECT_EQ(b, BBox(3, 4, 3, 4));
    b.include(Point{-1, 10});
    EXPECT_EQ(b, BBox(-1, 4, 3, 10));
    EXPECT_EQ(b.width(), 4);
    EXPECT_EQ(b.height(), 6);
    EXPECT_EQ(b.center(), Point(1, 7));
}

TEST(BBox, UnionIgnoresEmpty) {
    BBox a(0, 0, 1, 1);
    a.include(BBox());
    EXPECT_EQ(a, BBox(0, 0, 1, 1));
    a.include(BBox(5, -5, 6, 0));
    EXPECT_EQ(a, BBox(0, -5, 6, 1));
    EXPECT_EQ(BBox(), BBox());
    // Bounds are inclusive, so a box with both corners at the origin holds one point and differs
    // from the default empty box.
    EXPECT_NE(BBox(), BBox(0, 0, 0, 0));
}

TEST(BBox, ContainsAndIntersects) {
    BBox outer(0, 0, 10, 10);
    EXPECT_TRUE(outer.contains(BBox(0, 0, 10, 10)));
    EXPECT_TRUE(outer.contains(BBox(1, 1, 2, 2)));
    EXPECT_FALSE(outer.contains(BBox(1, 1, 11, 2)));
    EXPECT_FALSE(outer.contains(BBox()));
    EXPECT_TRUE(outer.intersects(BBox(10, 10, 20, 20)));
    // Sharing only the corner (10,10) counts as intersecting; moving the other box's min_x to 10.5
    // leaves a gap.
    EXPECT_FALSE(outer.intersects(BBox(10.5, 10, 20, 20)));
    EXPECT_TRUE(outer.contains(Point{10, 0}));
}

TEST(BBox, CornersTransformedIsTheBoxOfFourMappedCorners) {
    BBox b(0, 0, 10, 10);
    // Under a 45-degree rotation the corners (10,0), (0,10) and (10,10) map to (h,h), (-h,h) and
    // (0,2h), with h = 10·√2/2, which gives the expected bounds.
    BBox r = b.corners_transformed(Matrix::rotation(M_PI / 4));
    const double h = 10 * std::sqrt(2.0) / 2;
    EXPECT_NEAR(r.min_x, -h, 1e-12);
    EXPECT_NEAR(r.max_x, h, 1e-12);
    EXPECT_NEAR(r.min_y, 0, 1e-12);
    EXPECT_NEAR(r.max_y, 2 * h, 1e-12);
    EXPECT_EQ(b.corners_transformed(Matrix::scaling(-1, 1)), BBox(-10, 0, 0, 10));
    EXPECT_TRUE(BBox().corners_transformed(Matrix::translation(1, 1)).empty());
}

TEST(BBox, OfPoints) {
    std::vector<Point> pts{{1, 2}, {-3, 5}, {0, -1}};
    EXPECT_EQ(bbox_of_points(pts.begin(), pts.end()), BBox(-3, -1, 1, 5));
}

} // namespace
} // namespace vantrel::geom
