// The window's scene with a generated design of small parts (the render benchmark's: each path
// within 15 px, 4 mm, of its start), fitted into a 1200 x 700 scene as the window's "zoom to
// size" fits it, every widget drawn (bed, grid, elements, rulers) on the toolkit's picture
// canvas. "First": the first frame after the load (no render caches yet). "WheelStep": one
// wheel notch zooming in about the pointer at the design's centre and the frame drawn after it,
// the longest the window's thread is busy at a wheel step. "Repaint": the same view drawn again
// (a hover, a tree selection), from the kept frame. The time is one frame's, the longest the
// window's thread is held at once (a large design is drawn over several frames). Counters:
// "shown_ms", the time until the picture shown is the design at the new view (the last sharp
// picture placed and scaled there, or the sharp one); "whole_ms", until it is whole and sharp,
// over "frames_to_whole" frames; "longest_frame_ms", the longest of those frames. The times
// add up the frames' drawing only: the window draws them at its frame rate (every 25 ms at
// 40 frames a second), so on screen each frame after the first may come up to that much
// later. Goals at 50,000 paths: a wheel step shown within 100 ms, and no frame holding the
// thread longer; at 318,000 paths, no frame of the first picture holding it longer either; at
// 500,000 paths, a wheel step's stand-in shown within 30 ms and the sharp picture whole within
// 0.5 s.
#include "bench/large_svg.h"
#include "bench/quiet_scene_host.h"
#include "gui/render/testing/loaded_design.h"
#include "gui/scene/widgets/scene_widgets.h"
#include "gui/wx/image_canvas.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <map>

namespace {

using namespace vantrel;

constexpr double window_width = 1200, window_height = 700;

enum class Frame { first, wheel_step, repaint };

void scene_frames(benchmark::State& state, Frame frame) {
    const int path_count = static_cast<int>(state.range(0));
    const std::filesystem::path file = bench::generate_large_svg(
        fmt::format("vantrel_bench_scene_window_{}.svg", path_count), path_count, 15.0);
    gui::testing::LoadedDesign design = gui::testing::load_design(file);
    std::filesystem::remove(file);
    geom::BBox box;
    for (const auto& e : design.elements)
        if (auto b = e->transformed_bbox())
            box.include(*b);
    if (box.empty() || design.elements.size() != static_cast<std::size_t>(path_count)) {
        state.SkipWithError("the design did not load");
        return;
    }
    bench::QuietHost host({window_width, window_height});
    bench::NoTree tree;
    gui::LaserRender renderer;
    gui::LaserPath laser_path;
    // The scene owns the widgets added to it: a first frame takes a scene of its own.
    auto scene = std::make_unique<gui::Scene>();
    gui::SceneContext context{*design.kernel, *design.store, host, tree};
    auto widgets = std::make_unique<gui::SceneWidgets>(*scene, context, renderer, laser_path);
    const auto fit = [&] { gui::focus_viewport_scene(*scene, box, {window_width, window_height}); };
    fit();
    const geom::Point centre =
        scene->convert_scene_to_window({(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2});
    const auto draw = [&] {
        host.refresh_requests = 0;
        gui::ImageCanvas canvas(static_cast<int>(window_width), static_cast<int>(window_height));
        scene->draw(canvas);
        benchmark::DoNotOptimize(canvas.picture());
    };
    // A frame drawn in slices asks for the next one; the frames until none is asked for make
    // the whole redraw.
    const auto draw_whole = [&] {
        int frames = 0;
        do {
            draw();
            ++frames;
        } while (host.refresh_requests > 0 && frames < 1'000);
        return frames;
    };
    if (frame != Frame::first)
        draw_whole();
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    int steps = 0;
    double shown_s = 0, whole_s = 0, longest_s = 0;
    int frames = 0;
    for (auto _ : state) {
        if (frame == Frame::first) {
            state.PauseTiming();
            for (const auto& e : design.elements)
                e->deco.cache.reset();
            widgets.reset();
            scene = std::make_unique<gui::Scene>();
            widgets = std::make_unique<gui::SceneWidgets>(*scene, context, renderer, laser_path);
            fit();
            state.ResumeTiming();
        } else if (frame == Frame::wheel_step) {
            // In and out in turn, so the view stays about the fitted one.
            scene->event(centre, steps++ % 2 == 0 ? "wheelup" : "wheeldown");
        }
        const Clock::time_point start = Clock::now();
        draw();
        // Outside the timing: the frames that finish the picture, timed with the first.
        state.PauseTiming();
        Clock::time_point frame_end = Clock::now();
        longest_s = std::max(longest_s, seconds(frame_end - start));
        ++frames;
        bool shown = false;
        for (int more = 0;; ++more) {
            if (!shown && widgets->elements.shown() != gui::FrameCache::Shown::part) {
                shown = true;
                shown_s += seconds(frame_end - start);
            }
            if (host.refresh_requests == 0 || more >= 1'000)
                break;
            const Clock::time_point frame_start = Clock::now();
            draw();
            frame_end = Clock::now();
            longest_s = std::max(longest_s, seconds(frame_end - frame_start));
            ++frames;
        }
        whole_s += seconds(frame_end - start);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shown_ms"] = 1e3 * shown_s / n;
    state.counters["whole_ms"] = 1e3 * whole_s / n;
    state.counters["longest_frame_ms"] = 1e3 * longest_s;
    state.counters["frames_to_whole"] = frames / n;
    if (path_count == 50'000)
        state.counters["goal_wheel_step_ms"] = 100;
    if (path_count == 500'000 && frame == Frame::wheel_step) {
        state.counters["goal_shown_ms"] = 30;
        state.counters["goal_whole_ms"] = 500;
    }
}

void BM_SceneFirst(benchmark::State& state) {
    scene_frames(state, Frame::first);
}
void BM_SceneWheelStep(benchmark::State& state) {
    scene_frames(state, Frame::wheel_step);
}
void BM_SceneRepaint(benchmark::State& state) {
    scene_frames(state, Frame::repaint);
}
BENCHMARK(BM_SceneFirst)
    ->ArgName("paths")
    ->Arg(2'861)
    ->Arg(50'000)
    ->Arg(318'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneWheelStep)
    ->ArgName("paths")
    ->Arg(2'861)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRepaint)->ArgName("paths")->Arg(50'000)->Unit(benchmark::kMillisecond);

} // namespace
