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
