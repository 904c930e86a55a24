#include "kernel/base/repeated_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vantrel {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

TEST(RepeatedLines, EachKindIsSaidAFewTimesThenCountedOnce) {
    Lines said;
    {
        RepeatedLines lines([&](std::string_view line) { said.emplace_back(line); });
        for (int i = 0; i < 65535; ++i)
            lines.say("deep inserts", "deep " + std::to_string(i));
        lines.say("other", "other 1");
        EXPECT_EQ(said.size(), RepeatedLines::shown_per_kind + 1);
    }
    EXPECT_THAT(said, ElementsAre("deep 0", "deep 1", "deep 2", "deep 3", "deep 4", "other 1",
                                  "deep inserts \u2026 and 65,530 more"));
}

TEST(RepeatedLines, NothingHeldBackSaysNoCountAndFinishStartsAgain) {
    Lines said;
    RepeatedLines lines([&](std::string_view line) { said.emplace_back(line); });
    for (int i = 0; i < 5; ++i)
        lines.say("k", "k");
    lines.finish();
    EXPECT_EQ(said.size(), 5u);
    for (int i = 0; i < 7; ++i)
        lines.say("k", "again");
    lines.finish();
    EXPECT_EQ(said.size(), 11u);
    EXPECT_EQ(said.back(), "k \u2026 and 2 more");
}

TEST(RepeatedLines, AFailingSinkAtTheEndIsNotRaised) {
    EXPECT_NO_THROW({
        RepeatedLines lines([](std::string_view line) {
            if (line.find("more") != std::string_view::npos)
                throw std::runtime_error("gone");
        });
        for (int i = 0; i < 9; ++i)
            lines.say("k", "k");
    });
}

TEST(GroupedCount, CommasEveryThreeDigits) {
    EXPECT_EQ(grouped_count(0), "0");
    EXPECT_EQ(grouped_count(999), "999");
    EXPECT_EQ(grouped_count(1000), "1,000");
    EXPECT_EQ(grouped_count(65530), "65,530");
    EXPECT_EQ(grouped_count(1234567), "1,234,567");
}

} // namespace
} // namespace vantrel
