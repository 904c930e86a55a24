/*
 * Checks ChunkedTour against two references: a plain array of steps reversed element by element,
 * and the travel measured directly before and after a reversal. The first test runs random
 * reversals on tours of several sizes and, after each one, compares every position's id, start
 * name, place and next marked position, then compares steps() at the end. The second compares
 * delta_distance with the measured change in travel.
 */
#include "planning/chunked_tour.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

namespace vantrel::planning {
namespace {

// A plain array that reverses blocks element by element: what the chunks must always read as.
struct ArrayOrderForChunks {
    // Steps in position order. cross flips each step's direction, sets its crossed flag, and then
    // reverses the block.
    std::vector<SubpathTour::Step> steps;
    void cross(std::size_t j, std::size_t k) {
        for (std::size_t p = j; p < k; ++p)
            steps[p].reversed = !steps[p].reversed, steps[p].crossed = true;
        std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(j),
                     steps.begin() + static_cast<std::ptrdiff_t>(k));
    }
};

// Random reversals, short and as long as the tour, many more than the chunk count allows
// between write-outs: every question about the order answers as the plain array does.
TEST(ChunkedTour, ReadsAsThePlainArrayThroughManyReversals) {
    std::mt19937 rng(3);
    for (const std::size_t n : {1u, 2u, 7u, 300u}) {
        std::vector<SubpathEnds> ends(n);
        std::uniform_real_distribution<double> coordinate(0, 100);
        for (auto& e : ends)
            e = {{coordinate(rng), coordinate(rng)}, {coordinate(rng), coordinate(rng)}};
        ArrayOrderForChunks plain;
        for (std::uint32_t id = 0; id < n; ++id)
            plain.steps.push_back({id, id % 3 == 0, id % 3 == 0});
        std::shuffle(plain.steps.begin(), plain.steps.end(), rng);
        ChunkedTour tour(ends, plain.steps);
        std::vector<char> marked(n);
        for (std::size_t id = 0; id < n; ++id)
            marked[id] = id % 5 == 1;
        tour.mark(marked);
        for (int round = 0; round < 400; ++round) {
            // a and b lie in [0, n], so an empty block (j == k) is possible and must change
            // nothing; for example, n = 7 with a = b = 3.
            const std::size_t a = rng() % (n + 1), b = rng() % (n + 1);
            // Every fourth round the block runs to the end of the tour, where no link follows it.
            const std::size_t j = std::min(a, b), k = round % 4 == 0 ? n : std::max(a, b);
            tour.cross(j, k);
            plain.cross(j, k);
            std::size_t next = n;
            // Walking backwards keeps next at the nearest marked position at or after p: it moves
            // to p when p holds a marked id.
            for (std::size_t p = n; p-- > 0;) {
                const SubpathTour::Step& step = plain.steps[p];
                ASSERT_EQ(tour.id_at(p), step.id) << n << " round " << round << " at " << p;
                // The start name is 2 id plus 1 when reversed; for example, id 4 reversed gives 9.
                EXPECT_EQ(tour.start_name_at(p), 2 * step.id + (step.reversed ? 1 : 0));
                const ChunkedTour::Place place = tour.place_of(step.id);
                EXPECT_EQ(place.position, p);
                EXPECT_EQ(place.reversed, step.reversed);
                if (marked[step.id])
                    next = p;
                EXPECT_EQ(tour.next_marked(p), next) << n << " round " << round << " at " << p;
            }
        }
        const std::vector<SubpathTour::Step> out = tour.steps();
        ASSERT_EQ(out.size(), n);
        for (std::size_t p = 0; p < n; ++p) {
            EXPECT_EQ(out[p].id, plain.steps[p].id);
            EXPECT_EQ(out[p].reversed, plain.steps[p].reversed);
            EXPECT_EQ(out[p].crossed, plain.steps[p].crossed) << p;
        }
    }
}

// The travel change of a block against the travel measured before and after reversing it.
TEST(ChunkedTour, DeltaIsTheChangeOfTravel) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::vector<SubpathEnds> ends(40);
    for (auto& e : ends)
        e = {{coordinate(rng), coordinate(rng)}, {coordinate(rng), coordinate(rng)}};
    std::vector<SubpathTour::Step> steps;
    for (std::uint32_t id = 0; id < ends.size(); ++id)
        steps.push_back({id, false});
    ChunkedTour tour(ends, steps);
    const auto travel = [&] {
        double sum = 0;
        // Starts at 1 because link_into(0) is 0.
        for (std::size_t p = 1; p < tour.size(); ++p)
            sum += tour.link_into(p);
        return sum;
    };
    for (int round = 0; round < 200; ++round) {
        // 41 is the size plus one, so k can reach 40, the end of the tour. An empty block is
        // skipped because delta_distance reads the block's first and last entries.
        const std::size_t a = rng() % 41, b = rng() % 41;
        if (a == b)
            continue;
        const std::size_t j = std::min(a, b), k = std::max(a, b);
        const double before = travel(), delta = tour.delta_distance(j, k);
        tour.cross(j, k);
        EXPECT_NEAR(travel() - before, delta, 1e-9) << j << " " << k;
    }
}

} // namespace
} // namespace vantrel::planning
