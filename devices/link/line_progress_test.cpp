// A job's progress on a line: what has left, the measured rate, the time left, where a job
// starts and ends, on ports that count what they hold and on ports (ptys) that cannot.
#include "devices/link/line_progress.h"

#include <gtest/gtest.h>

namespace vantrel::link {
namespace {

using namespace std::chrono_literals;
using Time = LineProgress::TimePoint;

constexpr double line_rate = 960; // 9600 baud, ten bits a byte

class LineProgressTest : public ::testing::Test {
protected:
    Time at(double seconds) const {
        return t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
    }
    Time t0 = std::chrono::steady_clock::time_point{} + 1000s;
};

TEST_F(LineProgressTest, APortThatCountsWhatItHoldsGivesTheSentBytesAndTimeLeft) {
    LineProgress progress(line_rate);
    progress.queued(4800, at(0));
    progress.handed(4800, at(0));
    progress.sample(4800, false, at(0));
    EXPECT_TRUE(progress.line_busy());
    // The system lets 480 bytes go each half second: exactly the line's speed.
    for (int step = 1; step <= 4; ++step)
        progress.sample(4800 - 480 * step, false, at(0.5 * step));
    const JobFigures f = progress.figures();
    EXPECT_TRUE(f.running);
    EXPECT_TRUE(f.total_final);
    EXPECT_EQ(f.total, 4800u);
    EXPECT_EQ(f.sent, 1920u);
    EXPECT_NEAR(f.rate, 960, 1);
    ASSERT_TRUE(f.seconds_left);
    EXPECT_NEAR(*f.seconds_left, 3.0, 0.01);
}

TEST_F(LineProgressTest, APortThatCannotCountIsTakenToCarryNoMoreThanTheLinesSpeed) {
    // A pty takes a whole small job into buffers no one can see: it is not delivered for that.
    LineProgress progress(line_rate);
    progress.queued(10'000, at(0));
    progress.handed(10'000, at(0));
    progress.sample(0, false, at(0));
    progress.sample(0, false, at(2));
    JobFigures f = progress.figures();
    EXPECT_EQ(f.sent, 1920u);
    EXPECT_TRUE(f.running);
    EXPECT_TRUE(progress.line_busy());
    ASSERT_TRUE(f.seconds_left);
    EXPECT_NEAR(*f.seconds_left, (10'000 - 1920) / 960.0, 0.01);

    progress.sample(0, false, at(10.5));
    f = progress.figures();
    EXPECT_EQ(f.sent, 10'000u);
    EXPECT_FALSE(f.running);
    EXPECT_FALSE(progress.line_busy());
    EXPECT_EQ(f.seconds_left, 0.0);
}

TEST_F(LineProgressTest, ALineWithoutASpeedFollowsThePort) {
    LineProgress progress(0);
    progress.queued(1000, at(0));
    progress.handed(1000, at(0));
    progress.sample(300, false, at(0.1));
    EXPECT_EQ(progress.figures().sent, 700u);
    progress.sample(0, false, at(0.2));
    EXPECT_FALSE(progress.figures().running);
}

TEST_F(LineProgressTest, TheTotalGrowsAsTheInterpreterWritesAndIsFinalOnceItHoldsNoMore) {
    LineProgress progress(0);
    progress.queued(900, at(0));
    progress.handed(900, at(0));
    progress.sample(0, true, at(0.1));
    JobFigures f = progress.figures();
    // Everything written so far has gone, but more of the job comes: it is not done.
    EXPECT_TRUE(f.running);
    EXPECT_FALSE(f.total_final);
    EXPECT_EQ(f.sent, 900u);
    progress.queued(600, at(0.2));
    progress.handed(600, at(0.2));
    progress.sample(600, false, at(0.3));
    f = progress.figures();
    EXPECT_TRUE(f.total_final);
    EXPECT_EQ(f.total, 1500u);
    EXPECT_TRUE(f.running);
    progress.sample(0, false, at(0.4));
    EXPECT_FALSE(progress.figures().running);

    // The next byte after a finished job starts a job of its own.
    progress.queued(50, at(5));
    f = progress.figures();
    EXPECT_TRUE(f.running);
    EXPECT_EQ(f.total, 50u);
    EXPECT_EQ(f.sent, 0u);
}

TEST_F(LineProgressTest, BytesHandedAfterAQuietSpellDoNotCountTheSpellAsSent) {
    LineProgress progress(line_rate);
    progress.queued(100, at(0));
    progress.handed(100, at(0));
    progress.sample(0, true, at(1)); // caught up; the interpreter is still at work
    EXPECT_EQ(progress.figures().sent, 100u);
    progress.queued(9600, at(30));
    progress.handed(9600, at(30));
    progress.sample(0, false, at(30.5));
    EXPECT_EQ(progress.figures().sent, 100u + 480u);
}

TEST_F(LineProgressTest, DroppedBytesLeaveTheTotalAndTheJobEndsWithWhatWasHanded) {
    LineProgress progress(0);
    progress.queued(3000, at(0));
    progress.handed(1000, at(0));
    progress.dropped(2000);
    progress.sample(0, false, at(0.1));
    const JobFigures f = progress.figures();
    EXPECT_EQ(f.total, 1000u);
    EXPECT_EQ(f.sent, 1000u);
    EXPECT_FALSE(f.running);
}

TEST_F(LineProgressTest, SentNeverGoesBackWhenThePortHoldsMore) {
    LineProgress progress(0);
    progress.queued(2000, at(0));
    progress.handed(1000, at(0));
    progress.sample(200, true, at(0.1));
    EXPECT_EQ(progress.figures().sent, 800u);
    progress.handed(1000, at(0.2));
    progress.sample(1500, true, at(0.3)); // 1500 held of 2000: only 500 out by its count
    EXPECT_EQ(progress.figures().sent, 800u);
}

TEST_F(LineProgressTest, NoTimeLeftIsGivenBeforeTheRateIsMeasuredOrWhileNothingMoves) {
    LineProgress progress(0);
    progress.queued(1000, at(0));
    progress.handed(1000, at(0));
    progress.sample(1000, false, at(0.2));
    EXPECT_FALSE(progress.figures().seconds_left); // a fifth of a second is no measure
    progress.sample(1000, false, at(6));           // a plotter that holds the line
    const JobFigures f = progress.figures();
    EXPECT_EQ(f.rate, 0.0);
    EXPECT_FALSE(f.seconds_left);
}

} // namespace
} // namespace vantrel::link
