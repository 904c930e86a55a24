#include "devices/link/deadline.h"

#include <gtest/gtest.h>

namespace vantrel::link {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Limits as a duration setting gives them (up to a day) and as a caller could pass them: a
// deadline past the clock's end is its last moment, never a time that has already passed.
TEST(DeadlineAfter, SaturatesAtTheClocksEnd) {
    const auto now = DeadlineClock::now();
    const auto end = DeadlineClock::time_point::max();
    struct Row {
        const char* what;
        DeadlineClock::time_point from;
        milliseconds limit;
        DeadlineClock::time_point expected;
    };
    const Row rows[] = {
        {"30 s", now, 30s, now + 30s},
        {"a day", now, 24h, now + 24h},
        {"nothing", now, 0ms, now},
        {"negative", now, -5ms, now},
        {"the largest limit", now, milliseconds::max(), end},
        {"9e15 s in ms", now, milliseconds(9'000'000'000'000'000'000LL), end},
        {"from just before the end", end - 1s, 2s, end},
        {"up to just before the end", end - 2s, 1s, end - 2s + 1s},
    };
    for (const auto& row : rows)
        EXPECT_EQ(deadline_after(row.from, row.limit), row.expected) << row.what;
}

} // namespace
} // namespace vantrel::link
