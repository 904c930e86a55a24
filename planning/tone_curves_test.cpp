#include "planning/tone_curves.h"

#include <gtest/gtest.h>

namespace vantrel::planning {
namespace {

TEST(ToneCurves, SplineThroughThreePointsMeetsThem) {
    const std::vector<long> t = spline({{0, 0}, {100, 150}, {255, 255}});
    ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[100], 150);
    EXPECT_EQ(t[255], 255);
    // Between the points, hand-computed from the natural cubic: 81.05 and 229.76.
    EXPECT_EQ(t[50], 81);
    EXPECT_EQ(t[200], 230);
}

TEST(ToneCurves, LineRunsStraightBetweenThePointsAndIsWhiteFromTheLast) {
    const std::vector<long> t = line({{2, 32}, {10, 48}, {256, 254}});
    ASSERT_EQ(t.size(), 256u); // the last piece runs to 256: no 255 entries follow
    EXPECT_EQ(t[0], 0);        // below the first point
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[2], 32);
    EXPECT_EQ(t[6], 40); // halfway between the first two points
    EXPECT_EQ(t[10], 48);
    EXPECT_EQ(t[133], 151); // halfway along the last piece: 48 + 206 / 2
    EXPECT_EQ(t[255], 253); // 48 + 245 * 206 / 246, rounded
    const std::vector<long> short_line = line({{0, 0}, {200, 100}});
    ASSERT_EQ(short_line.size(), 256u);
    EXPECT_EQ(short_line[100], 50);
    EXPECT_EQ(short_line[200], 255); // from the last point's x on
    EXPECT_EQ(short_line[255], 255);
}

TEST(ToneCurves, DegeneratePointsGiveDefinedTables) {
    // A shared x turns every slope to 1; a zero width makes the spline the identity.
    const std::vector<long> shared = line({{0, 10}, {0, 20}, {100, 30}});
    EXPECT_EQ(shared[50], 70); // slope 1 from (0, 20)
    const std::vector<long> identity = spline({{0, 0}, {0, 10}, {255, 255}});
    for (long v = 0; v < 256; ++v)
        ASSERT_EQ(identity[static_cast<std::size_t>(v)], v);
    // The table ends at 255 whatever the last point.
    EXPECT_EQ(line({{0, 0}, {100, 100}}).size(), 256u);
}

} // namespace
} // namespace vantrel::planning
