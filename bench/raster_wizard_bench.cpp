// The raster wizard, for each script: the time from a slider change to the preview's new
// picture ready (the worker's pass, with the preview's RGB copy and the content box), and the
// longest time the GUI thread is busy in that round: the slider's write and the request (the
// steps' snapshot), then taking the result and copying its bytes for the toolkit's picture, as
// the preview does. The goals: at most 0.5 s, and under 16 ms. Two photographs: 2000 x 2000
// pixels at one scene unit a pixel (51 mm wide), and what a user prints: 3000 x 2000 pixels
// placed 250 mm wide, whose result at raster step 2 is some 4900 x 3300 pixels. The preview
// is the window's, 605 x 424; the picture it shows first is the quick pass at that size, and
// `apply_ready_ms` is the mean time until the full-size picture Apply takes is made too. The
// `_full_only` rows ask for no quick pass (a preview of no size): every slider step waits for
// the full-size picture, as the wizard did before the quick pass. The print-size rows run 4
// steps each: a full-size Newsy pass takes seconds.
#include "gui/raster/raster_wizard_rules.h"
#include "gui/raster/step_panels.h"
#include "gui/windows/slider_row.h"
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

enum class Photo { small, print_size };

elements::ElementPtr make_photograph(int width, int height, double width_mm) {
    const image::Image bird = image::load_image(VANTREL_PHOTO);
    auto big = std::make_shared<const image::Image>(
        image::resample(bird, width, height, image::Resampling::bicubic));
    auto element = elements::Element::make(elements::ImagePayload{big, std::nullopt});
    // Scene units are 1/1000 inch.
    const double scale = width_mm / 25.4 * 1000.0 / width;
    element->matrix = geom::Matrix::scaling(scale, scale);
    return element;
}

const elements::ElementPtr& photograph(Photo which) {
    static const elements::ElementPtr small = make_photograph(2000, 2000, 2000 * 25.4 / 1000);
    static const elements::ElementPtr print = make_photograph(3000, 2000, 250);
    return which == Photo::small ? small : print;
}

class Round {
public:
    std::function<void()> finished() {
        return [this] {
            std::lock_guard lock(mutex_);
            done_.notify_all();
        };
    }
    // Until the runner has published a pass after `serial`.
    void wait_past(const gui::WizardRunner& runner, std::uint64_t serial) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return runner.output().serial > serial; });
    }
    // Until both its workers have gone.
    static void wait_idle(const gui::WizardRunner& runner) {
        while (runner.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

enum class Preview { quick, full_only };

void BM_SliderToPreview(benchmark::State& state, const char* script, Photo which,
                        Preview preview = Preview::quick) {
    Device root;
    planning::RasterScripts::sub_register(root);
    elements::Elemental store;
    store.add_elem(photograph(which));
    store.set_selected(std::vector<elements::ElementPtr>{photograph(which)});
    Round round;
    std::vector<std::thread> threads;
    auto runner = std::make_shared<gui::WizardRunner>(
        gui::WizardRunner::script_pipeline(),
        [&](std::function<void()> loop) { threads.emplace_back(std::move(loop)); },
        round.finished());
    gui::RasterWizardRules rules(runner);
    if (preview == Preview::quick)
        rules.set_preview_size(605, 424);
    rules.choose_image(store);
    rules.load_script(root, script);
    round.wait_past(*runner, 0);
    Round::wait_idle(*runner);
    planning::ScriptStep& grey = rules.steps().at(1);
    gui::StepForm panel(gui::panel_table(gui::PanelKind::grayscale), [&] { rules.changed(); });
    panel.bind(&grey);
    const std::size_t red = panel.form().row_of("red").value();
    std::vector<unsigned char> toolkit_bytes;
    std::chrono::nanoseconds longest_gui{};
    std::chrono::duration<double> until_full{};
    int position = 500;
    for (auto _ : state) {
        const std::uint64_t serial = runner->output().serial;
        const auto start = Clock::now();
        position = position == 500 ? 498 : 500;
        panel.form().edit(red, gui::slider_value(panel.table().rows[red], position));
        longest_gui = std::max<std::chrono::nanoseconds>(longest_gui, Clock::now() - start);
        round.wait_past(*runner, serial);
        const auto ready = Clock::now();
        const gui::WizardOutput out = runner->output();
        if (!out.error.empty())
            state.SkipWithError(out.error.c_str());
        const image::Image& rgb = *out.thumbnail;
        toolkit_bytes.resize(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(toolkit_bytes.data() + static_cast<std::size_t>(y) * rgb.width() * 3,
                        rgb.row(y), static_cast<std::size_t>(rgb.width()) * 3);
        longest_gui = std::max<std::chrono::nanoseconds>(longest_gui, Clock::now() - ready);
        state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
        benchmark::DoNotOptimize(toolkit_bytes.data());
        // The next step comes once the full-size picture is made, as after a pause of the hand.
        state.PauseTiming();
        Round::wait_idle(*runner);
        until_full += Clock::now() - start;
        state.ResumeTiming();
    }
    state.counters["gui_busy_max_ms"] =
        std::chrono::duration<double, std::milli>(longest_gui).count();
    state.counters["picture_px"] = static_cast<double>(runner->output().picture->width());
    state.counters["shown_px"] = static_cast<double>(runner->output().thumbnail->width());
    state.counters["apply_ready_ms"] =
        1000.0 * until_full.count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    runner->detach();
    for (auto& t : threads)
        t.join();
}

BENCHMARK_CAPTURE(BM_SliderToPreview, Gold, "Gold", Photo::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Stipo, "Stipo", Photo::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Gravy, "Gravy", Photo::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Xin, "Xin", Photo::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Newsy, "Newsy", Photo::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Simple, "Simple", Photo::small)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Gold_250mm, "Gold", Photo::print_size)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Stipo_250mm, "Stipo", Photo::print_size)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Gravy_250mm, "Gravy", Photo::print_size)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Xin_250mm, "Xin", Photo::print_size)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Newsy_250mm, "Newsy", Photo::print_size)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Simple_250mm, "Simple", Photo::print_size)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Gold_250mm_full_only, "Gold", Photo::print_size,
                  Preview::full_only)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Stipo_250mm_full_only, "Stipo", Photo::print_size,
                  Preview::full_only)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Gravy_250mm_full_only, "Gravy", Photo::print_size,
                  Preview::full_only)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Xin_250mm_full_only, "Xin", Photo::print_size,
                  Preview::full_only)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Newsy_250mm_full_only, "Newsy", Photo::print_size,
                  Preview::full_only)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SliderToPreview, Simple_250mm_full_only, "Simple", Photo::print_size,
                  Preview::full_only)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
