#include "kernel/base/generator.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace vantrel {
namespace {

Generator<int> count(int n) {
    for (int i = 0; i < n; ++i)
        co_yield i;
}

Generator<int> doubled(Generator<int> source) {
    for (int v : source)
        co_yield v * 2;
}

Generator<int> failing() {
    co_yield 1;
    throw std::runtime_error("stream broke");
}

TEST(Generator, ChainsLazilyAndEnds) {
    std::vector<int> seen;
    for (int v : doubled(count(4)))
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 4, 6}));
    auto g = count(1);
    EXPECT_EQ(g.next(), 0);
    EXPECT_EQ(g.next(), std::nullopt);
    EXPECT_EQ(g.next(), std::nullopt) << "an ended stream stays ended";
}

TEST(Generator, FailureInsideComesOutOfNext) {
    auto g = failing();
    EXPECT_EQ(g.next(), 1);
    EXPECT_THROW(g.next(), std::runtime_error);
    EXPECT_EQ(g.next(), std::nullopt);
}

TEST(Generator, DestroyingAnUnfinishedStreamIsSafe) {
    auto g = count(1000000);
    EXPECT_EQ(g.next(), 0);
}

} // namespace
} // namespace vantrel
