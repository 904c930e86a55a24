#include "planning/point_filters.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using Points = std::vector<PlotPoint>;

Generator<PlotPoint> stream_of(Points points) {
    for (const PlotPoint& p : points)
        co_yield p;
}

Points drain(Generator<PlotPoint> stream) {
    Points out;
    for (const PlotPoint& p : stream)
        out.push_back(p);
    return out;
}

TEST(Groups, MergesRunsAndStartsWithATravelAtTheStart) {
    EXPECT_EQ(drain(groups(0, 0, stream_of({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 1, 1}}))),
              (Points{{0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {3, 1, 1}}));
    // A flag change ends a run even when the step goes on; a repeated point is a step of its
    // own (zero), and a run of those is absorbed; an empty stream still gives the start.
    EXPECT_EQ(
        drain(groups(
            5, 5, stream_of({{6, 5, 0}, {7, 5, 0}, {8, 5, 1}, {8, 5, 1}, {8, 5, 1}, {8, 5, 1}}))),
        (Points{{5, 5, 0}, {7, 5, 0}, {8, 5, 1}, {8, 5, 1}}));
    EXPECT_EQ(drain(groups(2, 3, stream_of({}))), (Points{{2, 3, 0}}));
}

TEST(Singles, SplitsMovesIntoUnitStepsWithTheEventsFlag) {
    EXPECT_EQ(drain(singles(stream_of({{0, 0, 0}, {3, 0, 1}, {1, -2, 0}, {1, -2, 1}}))),
              (Points{{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {2, -1, 0}, {1, -2, 0}}));
}

TEST(Singles, FailsOnAMoveThatIsNeitherOrthogonalNorDiagonal) {
    Generator<PlotPoint> stream = singles(stream_of({{0, 0, 0}, {3, 1, 1}}));
    EXPECT_EQ(stream.next(), (PlotPoint{0, 0, 0}));
    try {
        stream.next();
        FAIL() << "no error";
    } catch (const StepError& e) {
        EXPECT_STREQ(e.what(), "Must be uniformly diagonal or orthogonal: (3, 1) is not.");
    }
    EXPECT_EQ(stream.next(), std::nullopt) << "the stream has ended";
}

TEST(OffAndOn, SetEveryFlag) {
    const Points input{{1, 2, 1}, {3, 4, 0}, {5, 6, 2}};
    EXPECT_EQ(drain(off(stream_of(input))), (Points{{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}));
    EXPECT_EQ(drain(on(stream_of(input))), (Points{{1, 2, 1}, {3, 4, 1}, {5, 6, 1}}));
}

struct ShiftCase {
    std::string name;
    std::vector<int> flags;
    std::vector<int> shifted;
    friend void PrintTo(const ShiftCase& c, std::ostream* out) { *out << c.name; }
};

class Shift : public testing::TestWithParam<ShiftCase> {};

// Every point comes out once, in order, with the flag the four-flag history gives it.
TEST_P(Shift, FlagsOfTheHeldHistory) {
    Points input;
    for (std::size_t i = 0; i < GetParam().flags.size(); ++i)
        input.push_back({static_cast<double>(i), 0, GetParam().flags[i]});
    const Points output = drain(shift(stream_of(input)));
    ASSERT_EQ(output.size(), input.size());
    std::vector<int> flags;
    for (std::size_t i = 0; i < output.size(); ++i) {
        EXPECT_EQ(output[i].x, input[i].x);
        flags.push_back(output[i].flag);
    }
    EXPECT_EQ(flags, GetParam().shifted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Shift,
    testing::Values(
        ShiftCase{"steady_flags_pass", {1, 1, 0, 0, 1, 1, 1}, {1, 1, 0, 0, 1, 1, 1}},
        // 0101 becomes 0011: the lone 1 joins the 1 after the lone 0.
        ShiftCase{"isolated_on_moves_next_to_its_neighbour", {0, 1, 0, 1, 1}, {0, 0, 1, 1, 1}},
        // 1010 becomes 1100.
        ShiftCase{"isolated_off_moves_next_to_its_neighbour",
                  {1, 1, 0, 1, 0, 0, 0},
                  {1, 1, 1, 0, 0, 0, 0}},
        // Before four events the history is padded with 0s, so 1, 0, 1 already reads 0101.
        ShiftCase{"short_history_reads_as_padded", {1, 0, 1, 0, 0}, {0, 1, 1, 0, 0}},
        ShiftCase{"only_bit_zero_counts", {2, 3, 3, 2}, {0, 1, 1, 0}},
        // Fewer than four events: the empty slots still shift the history, so flags hold.
        ShiftCase{"two_events_keep_their_flags", {1, 0}, {1, 0}}, ShiftCase{"one_event", {1}, {1}},
        ShiftCase{"no_events", {}, {}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel::planning
