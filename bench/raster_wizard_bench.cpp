// The raster wizard on a 2000 x 2000 photograph, for each script: the time from a slider
// change to the preview's new picture ready (the worker's pass, with the preview's RGB copy and
// the content box), and the longest time the GUI thread is busy in that round: the slider's
// write and the request (the steps' snapshot), then taking the result and copying its bytes
// for the toolkit's picture, as the preview does. The goals: at most 0.5 s, and under 16 ms.
#include "gui/raster/raster_wizard_rules.h"
#include "gui/raster/step_panels.h"
#include "platform/image/codec.h"
#include "platform/image/geometry.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

const elements::ElementPtr& photograph() {
    static const elements::ElementPtr photo = [] {
        const image::Image bird = image::load_image(VANTREL_PHOTO);
        auto big = std::make_shared<const image::Image>(
            image::resample(bird, 2000, 2000, image::Resampling::bicubic));
        return elements::Element::make(elements::ImagePayload{big, std::nullopt});
    }();
    return photo;
}

class Round {
public:
    std::function<void()> finished() {
        return [this] {
            std::lock_guard lock(mutex_);
            done_.notify_all();
        };
    }
    // Until the runner has published a pass after `serial` and let its worker go.
    void wait_past(const gui::WizardRunner& runner, std::uint64_t serial) {
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [&] { return runner.output().serial > serial; });
        }
        while (runner.running())
            std::this_thread::yield();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

void BM_SliderToPreview(benchmark::State& state, const char* script) {
    Device root;
    planning::RasterScripts::sub_register(root);
    elements::Elemental store;
    store.add_elem(photograph());
    store.set_selected(std::vector<elements::ElementPtr>{photograph()});
    Round round;
    std::vector<std::thread> threads;
    auto runner = std::make_shared<gui::WizardRunner>(
        gui::WizardRunner::script_pipeline(),
        [&](std::function<void()> loop) { threads.emplace_back(std::move(loop)); },
        round.finished());
    gui::RasterWizardRules rules(runner);
    rules.load_script(root, script);
    rules.choose_image(store);
    round.wait_past(*runner, 0); // the load and the choice may share one pass
    while (runner->running() || !runner->output().picture)
        round.wait_past(*runner, runner->output().serial);
    planning::ScriptStep& grey = rules.steps().at(1);
    gui::StepPanelRules panel(gui::panel_spec(gui::PanelKind::grayscale), grey,
                              [&] { rules.changed(); });
    std::vector<unsigned char> toolkit_bytes;
    std::chrono::nanoseconds longest_gui{};
    int position = 500;
    for (auto _ : state) {
        const std::uint64_t serial = runner->output().serial;
        const auto start = Clock::now();
        position = position == 500 ? 498 : 500;
        panel.slider_moved(0, {position, 500, 500, 500});
        longest_gui = std::max<std::chrono::nanoseconds>(longest_gui, Clock::now() - start);
        round.wait_past(*runner, serial);
        const auto ready = Clock::now();
        const gui::WizardOutput out = runner->output();
        const image::Image& rgb = *out.thumbnail;
        toolkit_bytes.resize(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(toolkit_bytes.data() + static_cast<std::size_t>(y) * rgb.width() * 3,
                        rgb.row(y), static_cast<std::size_t>(rgb.width()) * 3);
        longest_gui = std::max<std::chrono::nanoseconds>(longest_gui, Clock::now() - ready);
        state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
        benchmark::DoNotOptimize(toolkit_bytes.data());
    }
    state.counters["gui_busy_max_ms"] =
        std::chrono::duration<double, std::milli>(longest_gui).count();
    state.counters["picture_px"] = static_cast<double>(runner->output().picture->width());
    runner->detach();
    for (auto& t : threads)
        t.join();
}

BENCHMARK_CAPTURE(BM_SliderToPreview, Gold, "Gold")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Stipo, "Stipo")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Gravy, "Gravy")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Xin, "Xin")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Newsy, "Newsy")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Simple, "Simple")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
