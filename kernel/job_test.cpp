/*
 * Drives Job and JobList through a fake clock. The fixture builds jobs on that clock, lists them
 * and steps time forward with one pass per step, so each test counts how often its process ran and
 * whether the job is still listed.
 */
#include "kernel/base/exception_hook.h"
#include "kernel/job.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

class JobListTest : public ::testing::Test {
protected:
    std::shared_ptr<Job> make(std::function<void()> fn, double interval,
                              std::optional<int> times = std::nullopt) {
        auto job = std::make_shared<Job>(std::move(fn), interval, times, clock);
        jobs.add(job);
        return job;
    }
    // Steps the clock and runs one pass after each step.
    void step(double seconds, int passes = 1) {
        for (int i = 0; i < passes; ++i) {
            clock.advance(seconds);
            jobs.run_pass(clock.now(), clock);
        }
    }

    FakeClock clock;
    JobList jobs;
};

struct TimingRow {
    const char* name;
    double interval;
    std::optional<int> times;
    bool cancel;
    double step;
    int passes;
    int runs;
    bool listed;
};

class JobTiming : public JobListTest, public ::testing::WithParamInterface<TimingRow> {};

TEST_P(JobTiming, RunsAndListing) {
    const auto& row = GetParam();
    int runs = 0;
    auto job = make([&] { ++runs; }, row.interval, row.times);
    if (row.cancel)
        job->cancel();
    step(row.step, row.passes);
    EXPECT_EQ(runs, row.runs);
    EXPECT_EQ(jobs.contains(*job), row.listed);
}

// With interval 0.1, three_times runs at 0.1, 0.2 and 0.3, and the third run leaves its count at
// 0, so the pass erases it. The unlimited job, at interval 0.5 over eight 0.25 steps, runs at 0.5,
// 1.0, 1.5 and 2.0.
INSTANTIATE_TEST_SUITE_P(
    Table, JobTiming,
    ::testing::Values(
        // Due one interval after creation, not before.
        TimingRow{"not_yet_due", 0.1, 1, false, 0.099, 1, 0, true},
        TimingRow{"once_then_gone", 0.1, 1, false, 0.1, 5, 1, false},
        TimingRow{"three_times", 0.1, 3, false, 0.1, 10, 3, false},
        TimingRow{"unlimited_every_interval", 0.5, std::nullopt, false, 0.25, 8, 4, true},
        // A cancelled job never runs and leaves at its due time.
        TimingRow{"cancelled_before_due", 0.1, std::nullopt, true, 0.05, 1, 0, true},
        TimingRow{"cancelled_gone_at_due", 0.1, std::nullopt, true, 0.1, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobListTest, ThrowingJobIsReportedKeepsItsScheduleAndLaterJobsRun) {
    int reports = 0;
    set_exception_handler([&](std::exception_ptr, std::string_view) { ++reports; });
    int thrower_runs = 0, later_runs = 0;
    make(
        [&] {
            ++thrower_runs;
            throw std::runtime_error("boom");
        },
        1.0);
    make([&] { ++later_runs; }, 1.0);
    // Both jobs are due at 1.0. The thrower's exception is caught inside run_due, so the second
    // job still runs in the same pass, and the thrower's next due time becomes 2.0.
    step(1.0);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(later_runs, 1);
    step(0.5);
    EXPECT_EQ(thrower_runs, 1); // the next run is one interval after the failed one
    step(0.5);
    EXPECT_EQ(thrower_runs, 2);
    set_exception_handler({});
}

TEST_F(JobListTest, DelayNextInsideProcessAddsToTheInterval) {
    int runs = 0;
    std::shared_ptr<Job> job;
    job = make(
        [&] {
            if (++runs == 1)
                job->delay_next(2.0);
        },
        1.0);
    // The first run at 1.0 adds 2.0 to the interval, so the next due time is 1.0 + 1.0 + 2.0 =
    // 4.0. run_due then resets the delay, which puts the third run at 5.0.
    step(1.0);
    ASSERT_EQ(runs, 1);
    step(2.9);
    EXPECT_EQ(runs, 1);
    step(0.1);
    EXPECT_EQ(runs, 2);
    step(1.0); // the delay applied once only
    EXPECT_EQ(runs, 3);
}

TEST_F(JobListTest, AddingTwiceListsOnce) {
    auto job = make([] {}, 1.0);
    EXPECT_FALSE(jobs.add(job));
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(JobListTest, JobTakenOffDuringAPassIsSkipped) {
    int second_runs = 0;
    std::shared_ptr<Job> second;
    // The first job's process clears the second job's listed flag during the pass. The second job
    // is still in the pass's copy but is skipped by the flag check.
    make([&] { jobs.remove(*second); }, 1.0);
    second = make([&] { ++second_runs; }, 1.0);
    step(1.0);
    EXPECT_EQ(second_runs, 0);
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(JobListTest, JobAddedDuringAPassRunsFromALaterPass) {
    int added_runs = 0;
    // Interval 0 makes this job due at once, so it misses the first pass only because that pass's
    // copy was taken before the add.
    auto added = std::make_shared<Job>([&] { ++added_runs; }, 0.0, std::nullopt, clock);
    make([&] { jobs.add(added); }, 1.0, 1);
    step(1.0);
    EXPECT_EQ(added_runs, 0);
    step(0.01);
    EXPECT_EQ(added_runs, 1);
}

} // namespace
} // namespace vantrel
