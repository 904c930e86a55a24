#include "gui/redraw_job.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vantrel::gui {
namespace {

// The GUI thread's queue, run when the test says.
struct Queue {
    std::vector<std::function<void()>> calls;
    RedrawJob::RunLater run_later() {
        return [this](std::function<void()> fn) { calls.push_back(std::move(fn)); };
    }
    void run() {
        auto now = std::move(calls);
        calls.clear();
        for (auto& fn : now)
            fn();
    }
};

struct RedrawFixture : ::testing::Test {
    Queue queue;
    std::shared_ptr<RedrawJob> job =
        std::make_shared<RedrawJob>(queue.run_later(), std::chrono::milliseconds(20));
    int paints = 0;
    void SetUp() override { job->set_painter([this] { ++paints; }); }
};

TEST_F(RedrawFixture, ManyRequestsFromThreadsGiveOnePaint) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 1000; ++i)
                job->request_refresh();
        });
    for (auto& t : threads)
        t.join();
    job->refresh_scene();
    job->refresh_scene(); // the paint is still queued: nothing more
    queue.run();
    EXPECT_EQ(paints, 1);
    EXPECT_FALSE(job->running());
    job->refresh_scene(); // nothing asked since
    queue.run();
    EXPECT_EQ(paints, 1);
}

TEST_F(RedrawFixture, NothingIsPaintedWhileRefreshIsOff) {
    job->set_refresh_off(true);
    job->request_refresh();
    job->refresh_scene();
    queue.run();
    EXPECT_EQ(paints, 0);
}

TEST_F(RedrawFixture, ARequestMadeDuringAPaintIsPaintedNextTime) {
    job->set_painter([this] {
        if (++paints == 1)
            job->request_refresh(); // a widget asks again while the frame is drawn
    });
    job->request_refresh();
    job->refresh_scene();
    queue.run();
    job->refresh_scene();
    queue.run();
    EXPECT_EQ(paints, 2);
}

TEST_F(RedrawFixture, APaintQueuedForAClosedFrameDoesNothing) {
    job->request_refresh();
    job->refresh_scene();
    job->set_painter({});
    queue.run();
    EXPECT_EQ(paints, 0);
    EXPECT_FALSE(job->running());
}

TEST_F(RedrawFixture, APainterTakenBackFromAnotherThreadWhilePaintsRun) {
    // A device shutting down detaches its frame from its own thread while the GUI thread
    // paints: each paint runs a whole painter or none, never one half taken back.
    std::atomic<int> whole = 0;
    std::atomic<bool> done = false;
    std::thread shutdown([&] {
        for (int i = 0; i < 2000; ++i) {
            const int marker = i;
            job->set_painter([&whole, marker] { whole += marker >= 0 ? 1 : 0; });
            job->set_painter({});
        }
        done = true;
    });
    while (!done) {
        job->request_refresh();
        job->refresh_scene();
        queue.run();
    }
    shutdown.join();
    EXPECT_FALSE(job->running());
}

// A large design drawn in slices: each frame asks for the next. A frame that took its
// interval or more has the next one painted at once, through run_next, without a tick; so has
// one that asked at once (a wheel step's stand-in, shown in a few milliseconds); a quick one
// that asked plainly waits for the next tick; the chain ends with the frame that asks for
// nothing. Asked at once between frames, or with refresh off, it is a plain request.
TEST(RedrawJob, ALongFrameOrOneAskingAtOnceHasTheNextOnePaintedAtOnce) {
    FakeClock clock;
    Queue later, next;
    auto job = std::make_shared<RedrawJob>(later.run_later(), std::chrono::milliseconds(20), clock);
    job->set_run_next(next.run_later());
    job->set_fps(40); // 25 ms a frame
    enum class Ask { nothing, plainly, at_once };
    struct Frame {
        double seconds;
        Ask ask;
    };
    const std::vector<Frame> frames = {
        {0.050, Ask::plainly}, {0.025, Ask::plainly}, {0.010, Ask::plainly}, {0.004, Ask::at_once},
        {0.060, Ask::plainly}, {0.040, Ask::nothing}, {0.004, Ask::nothing}};
    std::size_t painted = 0;
    job->set_painter([&] {
        clock.advance(frames[painted].seconds);
        const Ask ask = frames[painted++].ask;
        if (ask == Ask::plainly)
            job->request_refresh();
        else if (ask == Ask::at_once)
            job->request_refresh_at_once();
    });
    job->request_refresh();
    job->refresh_scene();
    later.run();
    // The 50 ms and 25 ms frames chain on at once.
    EXPECT_EQ(painted, 1u);
    next.run();
    EXPECT_EQ(painted, 2u);
    next.run();
    EXPECT_EQ(painted, 3u);
    // The 10 ms one leaves the next to the tick.
    EXPECT_TRUE(next.calls.empty());
    EXPECT_FALSE(job->running());
    job->refresh_scene();
    later.run();
    EXPECT_EQ(painted, 4u);
    // The 4 ms one asked at once, and the 60 ms one is long.
    next.run();
    EXPECT_EQ(painted, 5u);
    next.run();
    EXPECT_EQ(painted, 6u);
    // Nothing asked after the last: no more frames, and the next request paints at a tick.
    EXPECT_TRUE(next.calls.empty());
    EXPECT_TRUE(later.calls.empty());
    EXPECT_FALSE(job->running());
    EXPECT_FALSE(job->requested());
    job->request_refresh_at_once();
    job->refresh_scene();
    later.run();
    EXPECT_EQ(painted, 7u);
    EXPECT_TRUE(next.calls.empty());
    EXPECT_FALSE(job->running());

    job->set_refresh_off(true);
    job->request_refresh_at_once();
    EXPECT_FALSE(job->requested());
}

TEST(RedrawJob, AChainOfFramesEndsWhenThePainterIsTakenBackOrRefreshIsOff) {
    FakeClock clock;
    Queue queue;
    auto job = std::make_shared<RedrawJob>(queue.run_later(), std::chrono::milliseconds(20), clock);
    int paints = 0;
    job->set_painter([&] {
        ++paints;
        clock.advance(1.0);
        job->request_refresh();
    });
    // Without run_next the next frame goes through run_later.
    job->request_refresh();
    job->refresh_scene();
    queue.run();
    ASSERT_EQ(queue.calls.size(), 1u);
    job->set_refresh_off(true);
    queue.run();
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(queue.calls.empty());
    EXPECT_FALSE(job->running());
    job->set_refresh_off(false);
    job->request_refresh();
    job->refresh_scene();
    job->set_painter([&] {
        ++paints;
        clock.advance(1.0);
        job->request_refresh();
        job->set_painter({}); // the frame closes while it paints
    });
    queue.run();
    EXPECT_TRUE(queue.calls.empty());
    EXPECT_FALSE(job->running());
}

TEST(RedrawJob, FpsOfZeroOrLessIsOneFrameASecond) {
    RedrawJob job([](std::function<void()>) {});
    job.set_fps(0);
    EXPECT_EQ(job.fps(), 1.0);
    EXPECT_EQ(job.interval(), 1.0);
    job.set_fps(-3);
    EXPECT_EQ(job.fps(), 1.0);
    job.set_fps(40);
    EXPECT_DOUBLE_EQ(job.interval(), 0.025);
}

} // namespace
} // namespace vantrel::gui
