/*
 * Tests how WizardRunner merges requests onto one worker thread. The worker is started through a
 * launch function that the fixture supplies. HeldPipeline stands in for the real pipeline: each of
 * its passes blocks at a latch until the test lets it go. The fixture counts worker launches in
 * started and finish callbacks in finished, and keeps each worker thread in threads. TearDown lets
 * passes go and then joins every worker, so no held pass outlives the fixture. Checks go through
 * eventually because the runner changes state on the worker. The last test instead drives the real
 * script_pipeline and reads its picture and thumbnail.
 */
#include "gui/raster/raster_wizard_rules.h"
#include "gui/raster/wizard_runner.h"
#include "kernel/testing/eventually.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrel::gui {
namespace {

using planning::RasterScript;
using planning::ScriptStep;

// A pipeline held at a latch: each pass waits inside until the test lets it go, and records
// the steps it was given (the name of the first step tells the requests apart).
class HeldPipeline {
public:
    // The returned lambda captures this, so the HeldPipeline must outlive every runner and worker
    // that calls it; the fixture's TearDown joins the workers before the member is destroyed.
    WizardRunner::Pipeline function() {
        return [this](const image::Image& picture, const geom::Matrix& matrix,
                      const RasterScript& steps,
                      const std::function<bool()>&) -> std::optional<planning::WizardResult> {
            std::unique_lock lock(mutex_);
            // A pass is recorded as it enters, not as it leaves, so seen().size() shows how many
            // passes have started, including one still held.
            seen_.push_back(steps.empty() ? "" : steps.front().name);
            ++inside_;
            changed_.notify_all();
            // released_ counts releases not yet taken. A release_one made before a pass arrives
            // lets that pass straight through, which is why a test may release right after a
            // request without waiting for inside().
            changed_.wait(lock, [&] { return released_ > 0; });
            --released_;
            --inside_;
            // The throw comes after the counters are restored, so a failing pass leaves inside_
            // and released_ balanced for the passes that follow.
            if (!steps.empty() && steps.front().name == "throw")
                throw std::runtime_error("the pipeline broke");
            // Step 3 is what the first test reads back as output().step.
            return planning::WizardResult{picture, matrix, std::int64_t{3}};
        };
    }
    void release_one() {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    // Lets go a pass that waits at the latch, and only such a pass.
    void release_waiting() {
        std::lock_guard lock(mutex_);
        // A release is banked only when more passes wait than releases are pending. Polling this
        // in a loop, as finish_passes does, can therefore never leave a spare release that would
        // let a later pass through unheld.
        if (inside_ > released_) {
            ++released_;
            changed_.notify_all();
        }
    }
    bool inside() {
        std::lock_guard lock(mutex_);
        return inside_ > 0;
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // inside_ counts passes at the latch; released_ counts releases not yet consumed by a pass.
    int inside_ = 0, released_ = 0;
    std::vector<std::string> seen_;
};

class WizardRunnerTest : public ::testing::Test {
protected:
    // Releases are banked before the joins so that any pass still at the latch, and a pass it may
    // chain, can end; otherwise a join would wait forever.
    void TearDown() override {
        for (int i = 0; i < 8; ++i)
            pipeline.release_one();
        for (auto& t : threads)
            t.join();
    }

    WizardInput input(const std::string& first_step) {
        WizardInput in;
        in.picture = std::make_shared<const image::Image>(4, 4, image::Mode::grey);
        // One step named first_step; its name is how HeldPipeline tells the requests apart in
        // seen().
        in.steps = RasterScript{ScriptStep{first_step, true, {}}};
        return in;
    }

    std::shared_ptr<WizardRunner> make_runner() {
        return std::make_shared<WizardRunner>(
            pipeline.function(),
            [this](std::function<void()> loop) {
                // started is read straight after request() returns and counts how many workers the
                // runner launched.
                ++started;
                threads.emplace_back(std::move(loop));
            },
            [this] { ++finished; });
    }

    HeldPipeline pipeline;
    std::vector<std::thread> threads; // joined in TearDown, so only this thread touches it
    int started = 0;
    std::atomic<int> finished{0};
};

TEST_F(WizardRunnerTest, TwoChangesDuringAPassGiveExactlyOneMorePass) {
    auto runner = make_runner();
    runner->request(input("first"));
    ASSERT_TRUE(testing::eventually([&] { return pipeline.inside(); }));
    // Both requests arrive while "first" is held, so neither may start a second worker.
    runner->request(input("second"));
    runner->request(input("third"));
    EXPECT_EQ(started, 1) << "the running worker takes the requests";
    pipeline.release_one();
    // The second pass has entered once seen() holds two names; it got "third", the newest request,
    // and "second" was never run.
    ASSERT_TRUE(testing::eventually([&] { return pipeline.seen().size() == 2; }));
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    EXPECT_EQ(pipeline.seen(), (std::vector<std::string>{"first", "third"}))
        << "one more pass, on the newest steps";
    EXPECT_EQ(finished, 2);
    // serial counts passes that reported: two here, though three requests were made.
    EXPECT_EQ(runner->output().serial, 2u);
    EXPECT_EQ(runner->output().step, 3);
    EXPECT_EQ(started, 1);
    // Once the worker has gone a request starts a new one.
    runner->request(input("fourth"));
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return runner->output().serial == 3; }));
    EXPECT_EQ(started, 2);
}

// Asking again for what the last pass was given runs nothing; asking for it while a newer
// request waits cancels that request.
TEST_F(WizardRunnerTest, TheSameInputsAskForNoFurtherPass) {
    auto runner = make_runner();
    const WizardInput first = input("first");
    runner->request(first);
    ASSERT_TRUE(testing::eventually([&] { return pipeline.inside(); }));
    WizardInput same = first;
    // The same input as the pass already running asks for nothing further.
    runner->request(same);
    runner->request(input("second"));
    // Asking again for the running pass's input drops the pending "second" request, so only
    // "first" is ever seen.
    runner->request(same);
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    EXPECT_EQ(pipeline.seen(), std::vector<std::string>{"first"});
    // Idle, and with the inputs of the last pass, the request starts nothing; running() is false
    // at once, with no waiting.
    runner->request(same);
    EXPECT_FALSE(runner->running());
    // A field that differs is a new input.
    same.steps[0].fields.set("type", Value(1));
    EXPECT_FALSE(same_input(same, first));
    runner->request(same);
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return pipeline.seen().size() == 2; }));
}

TEST_F(WizardRunnerTest, ApplyIsRefusedWhileAPassRuns) {
    auto runner = make_runner();
    // Nothing has been produced yet, so there is nothing to apply.
    EXPECT_FALSE(runner->output_for_apply()) << "no picture made yet";
    runner->request(input("first"));
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    ASSERT_TRUE(runner->output_for_apply());
    runner->request(input("second"));
    ASSERT_TRUE(testing::eventually([&] { return pipeline.inside(); }));
    // A finished output exists from the first pass, yet apply is still refused while the next pass
    // is inside.
    EXPECT_FALSE(runner->output_for_apply());
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    EXPECT_TRUE(runner->output_for_apply());
}

// The process button pressed while "Processing..." shows: the element keeps its picture, its
// place and its values; once the pass is done the same press applies.
TEST_F(WizardRunnerTest, ApplyDuringAPassLeavesTheElementAsItWas) {
    Device root;
    // Registers the raster scripts on root, from which load_script then takes one by name.
    planning::RasterScripts::sub_register(root);
    elements::Elemental store;
    auto picture = std::make_shared<const image::Image>(4, 4, image::Mode::grey);
    auto e = elements::Element::make(elements::ImagePayload{picture, std::nullopt});
    e->matrix = geom::Matrix::translation(10, 20);
    store.add_elem(e);
    store.set_selected(std::vector<elements::ElementPtr>{e});
    auto runner = make_runner();
    RasterWizardRules rules(runner);
    rules.load_script(root, "Gold");
    rules.choose_image(store);
    // Passes are let go only when one waits at the latch, once per poll, until the runner is idle.
    // This covers however many passes choose_image or a change starts, without knowing that number
    // in advance.
    const auto finish_passes = [&] {
        return testing::eventually([&] {
            pipeline.release_waiting();
            return !runner->running();
        });
    };
    ASSERT_TRUE(finish_passes());
    // The change to the second step's field, announced by changed(), makes the rules request a new
    // pass.
    rules.steps()[1].fields.set("red", Value(0.5));
    rules.changed();
    ASSERT_TRUE(testing::eventually([&] { return pipeline.inside(); }));
    // A refused apply must leave the element untouched: same image, same matrix, and neither a
    // "lock" nor a "raster_step" value.
    EXPECT_FALSE(rules.apply(store).applied);
    EXPECT_EQ(e->image()->image, picture);
    EXPECT_EQ(e->matrix, geom::Matrix::translation(10, 20));
    EXPECT_FALSE(e->values.find("lock"));
    EXPECT_FALSE(e->values.find("raster_step"));
    ASSERT_TRUE(finish_passes());
    // The same apply succeeds once the pass is done, and marks the element with lock "True".
    EXPECT_TRUE(rules.apply(store).applied);
    EXPECT_EQ(*e->values.find("lock"), "True");
}

TEST_F(WizardRunnerTest, AFailingPassKeepsTheLastPictureAndTheNextChangeRunsAgain) {
    auto runner = make_runner();
    runner->request(input("first"));
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return runner->output().serial == 1; }));
    const auto good = runner->output().picture;
    ASSERT_TRUE(good);
    runner->request(input("throw"));
    pipeline.release_one();
    // A pass that throws still reports: serial rises to 2, error holds the exception's message,
    // and the picture stays that of pass 1.
    ASSERT_TRUE(testing::eventually([&] { return runner->output().serial == 2; }));
    EXPECT_EQ(runner->output().error, "the pipeline broke");
    EXPECT_EQ(runner->output().picture, good);
    ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    // The failure does not block the runner; the next change runs a pass and clears the error.
    runner->request(input("again"));
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return runner->output().serial == 3; }));
    EXPECT_EQ(runner->output().error, "");
}

TEST_F(WizardRunnerTest, WithoutAnImageAPassMakesNoPicture) {
    auto runner = make_runner();
    WizardInput none;
    // There is no picture, so the pass reports without calling the pipeline; serial still rises to
    // 1 and seen() stays empty.
    none.step = 2;
    runner->request(none);
    ASSERT_TRUE(testing::eventually([&] { return runner->output().serial == 1; }));
    EXPECT_FALSE(runner->output().picture);
    EXPECT_TRUE(pipeline.seen().empty());
}

TEST_F(WizardRunnerTest, ADetachedRunnerRunsAndReportsNothingMore) {
    auto runner = make_runner();
    runner->request(input("first"));
    ASSERT_TRUE(testing::eventually([&] { return pipeline.inside(); }));
    runner->request(input("second"));
    // After detach the pending "second" never runs, and even the held "first" pass calls no finish
    // callback, leaving finished at 0.
    runner->detach();
    pipeline.release_one();
    ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    EXPECT_EQ(pipeline.seen().size(), 1u);
    EXPECT_EQ(finished, 0);
}

TEST(WizardRunner, TheScriptPipelineMakesTheScriptsPictureAndItsThumbnail) {
    std::vector<std::thread> threads;
    auto runner = std::make_shared<WizardRunner>(
        WizardRunner::script_pipeline(),
        [&](std::function<void()> loop) { threads.emplace_back(std::move(loop)); }, [] {});
    WizardInput in;
    image::Image grey(8, 6, image::Mode::grey);
    // An 8 by 6 grey picture, every pixel set to 200, run through one dither step whose "type"
    // field is 0.
    grey.writable_pixels().setTo(200);
    in.picture = std::make_shared<const image::Image>(grey);
    in.steps = RasterScript{ScriptStep{"dither", true, {}}};
    in.steps[0].fields.set("type", Value(0));
    runner->request(in);
    ASSERT_TRUE(testing::eventually([&] { return runner->output().serial == 1; }));
    // The workers are joined before the output is read, so no worker still runs while it is
    // examined.
    for (auto& t : threads)
        t.join();
    const WizardOutput out = runner->output();
    ASSERT_TRUE(out.picture);
    EXPECT_EQ(out.picture->mode(), image::Mode::one_bit);
    // The runner's picture must match what wizard_image makes from the same picture and steps with
    // an empty matrix.
    EXPECT_TRUE(out.picture->same_pixels(
        planning::RasterScripts::wizard_image(grey, {}, in.steps).picture));
    ASSERT_TRUE(out.thumbnail);
    EXPECT_EQ(out.thumbnail->mode(), image::Mode::rgb);
    // The one-bit picture shows as black and white.
    for (int y = 0; y < out.thumbnail->height(); ++y)
        for (int x = 0; x < out.thumbnail->width(); ++x) {
            const auto c = out.thumbnail->color_at(x, y);
            const auto v = out.picture->color_at(x, y);
            // The thumbnail is RGB, but each of its pixels has all three channels equal to the
            // picture's red value at the same point. The loop reads the picture at thumbnail
            // coordinates, so it relies on the thumbnail being no larger than the picture.
            ASSERT_TRUE(c.r == v.r && c.g == v.r && c.b == v.r) << x << "," << y;
        }
    EXPECT_EQ(out.step, 1) << "no resample step: the element's own";
    ASSERT_TRUE(out.content_box);
}

} // namespace
} // namespace vantrel::gui
