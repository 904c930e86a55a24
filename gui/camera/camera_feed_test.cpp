#include "gui/camera/camera_feed.h"
#include "gui/camera/testing/fake_camera_backend.h"
#include "kernel/testing/eventually.h"

#include <gtest/gtest.h>
#include <thread>

namespace vantrel::gui {
namespace {

using vantrel::testing::eventually;

class CameraFeedTest : public ::testing::Test {
protected:
    void TearDown() override {
        feed.reset();
        for (auto& t : threads)
            t.join();
    }

    void make_feed() {
        CameraFeed::Hooks hooks;
        hooks.corrections = [] {
            CorrectionSettings settings;
            settings.perspective = true;
            settings.bed_width = 310;
            settings.bed_height = 210;
            return settings;
        };
        hooks.frame = [this](cv::Mat rgb, bool raw) {
            std::lock_guard lock(mutex);
            (raw ? raw_sizes : sizes).push_back(rgb.size());
            capture_threads.push_back(std::this_thread::get_id());
        };
        hooks.lost = [this] { ++lost; };
        feed = std::make_unique<CameraFeed>(
            backend, std::move(hooks),
            [this](std::function<void()> body) { threads.emplace_back(std::move(body)); });
    }
    std::size_t frames() {
        std::lock_guard lock(mutex);
        return sizes.size();
    }
    std::size_t raw_frames() {
        std::lock_guard lock(mutex);
        return raw_sizes.size();
    }

    std::shared_ptr<testing::FakeCameraBackend> backend =
        std::make_shared<testing::FakeCameraBackend>();
    std::unique_ptr<CameraFeed> feed;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::vector<cv::Size> sizes, raw_sizes;
    std::vector<std::thread::id> capture_threads;
    std::atomic<int> lost{0};
};

TEST(CameraInterval, RateZeroIsOneFrameInFiveSeconds) {
    EXPECT_EQ(camera_interval(0), std::chrono::seconds(5));
    EXPECT_EQ(camera_interval(1), std::chrono::seconds(1));
    EXPECT_EQ(camera_interval(24), std::chrono::milliseconds(41));
}

TEST_F(CameraFeedTest, FramesComeCorrectedOnTheFeedsOwnThread) {
    make_feed();
    feed->open(LocalCamera{0}, std::chrono::milliseconds(1));
    ASSERT_TRUE(eventually([&] { return frames() >= 3; }));
    feed->close();
    std::lock_guard lock(mutex);
    EXPECT_EQ(sizes[0], cv::Size(620, 420));
    EXPECT_NE(capture_threads[0], std::this_thread::get_id());
}

TEST_F(CameraFeedTest, DetectFetchesOneRawFrameAtOnce) {
    make_feed();
    feed->open(LocalCamera{0}, std::chrono::hours(1));
    ASSERT_TRUE(eventually([&] { return frames() == 1; }));
    feed->fetch_raw();
    ASSERT_TRUE(eventually([&] { return raw_frames() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(raw_sizes[0], cv::Size(640, 480)) << "a raw frame is not corrected";
    EXPECT_EQ(sizes.size(), 1u);
}

TEST_F(CameraFeedTest, CameraWithoutFramesIsLostOnce) {
    backend->frames_left = 2;
    make_feed();
    feed->open(LocalCamera{0}, std::chrono::milliseconds(1));
    ASSERT_TRUE(eventually([&] { return lost == 1; }));
    EXPECT_EQ(frames(), 2u);
    for (auto& t : threads)
        t.join();
    threads.clear();
    EXPECT_EQ(lost, 1);

    backend->refuse_open = true;
    feed->open(LocalCamera{1}, std::chrono::milliseconds(1));
    ASSERT_TRUE(eventually([&] { return lost == 2; }));
}

// Closing returns at once, and no hook runs after it; opening another camera ends the first
// camera's thread.
TEST_F(CameraFeedTest, CloseAndSwitchEndThePreviousThread) {
    make_feed();
    feed->open(LocalCamera{0}, std::chrono::milliseconds(1));
    ASSERT_TRUE(eventually([&] { return frames() >= 1; }));
    feed->open(NetworkCamera{"http://127.0.0.1:1/x"}, std::chrono::milliseconds(1));
    threads.front().join();
    threads.erase(threads.begin());
    feed->close();
    EXPECT_FALSE(feed->is_open());
    const std::size_t seen = frames();
    for (auto& t : threads)
        t.join();
    threads.clear();
    EXPECT_EQ(frames(), seen);
    EXPECT_EQ(backend->opened().size(), 2u);
    EXPECT_EQ(lost, 0);
}

TEST_F(CameraFeedTest, RateChangesTheInterval) {
    make_feed();
    feed->open(LocalCamera{0}, camera_interval(1));
    feed->set_interval(camera_interval(0));
    EXPECT_EQ(feed->interval(), std::chrono::seconds(5));
}

// A rate raised while a long interval runs takes effect at once, not after that interval.
TEST_F(CameraFeedTest, AFasterRateDoesNotWaitOutTheLongInterval) {
    make_feed();
    feed->open(LocalCamera{0}, std::chrono::hours(1));
    ASSERT_TRUE(eventually([&] { return frames() == 1; }));
    feed->set_interval(std::chrono::milliseconds(1));
    EXPECT_TRUE(eventually([&] { return frames() >= 3; }));
}

} // namespace
} // namespace vantrel::gui
