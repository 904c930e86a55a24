// Renders a generated design of 5,000, 50,000 and 500,000 paths (the SVG benchmarks'
// generator, loaded through SVGLoader) fitted into a 1920 x 1080 canvas: the toolkit's picture
// canvas (what the window draws with, here without a display) and the OpenCV raster canvas
// (the job preparation's). The design is artwork of small parts: each path lies within 15 px
// (4 mm) of its start on an 800 px page. "LongStrokes" draws the generator's page-wide paths
// instead, where the rasteriser's pixel work is all there is. "First" frames start from
// elements without render caches; "Panned" frames reuse the elements' caches under a view that
// moved one pixel each frame (so the kept frame cannot serve); "Cached" frames are repeated
// frames under an unchanged view, which the frame cache draws from its kept picture. Goals at
// 50k paths: a first frame under 500 ms, a cached one under 50 ms.
#include "bench/large_svg.h"
#include "gui/render/frame_cache.h"
#include "gui/render/laser_render.h"
#include "gui/render/raster_canvas.h"
#include "gui/render/testing/loaded_design.h"
#include "gui/render/thin_stroke.h"

#ifdef VANTREL_BENCH_WX
#include "gui/wx/image_canvas.h"
#endif

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace vantrel;

struct Design {
    gui::testing::LoadedDesign loaded;
    geom::Matrix view;
    double scale = 1.0;
};

constexpr double artwork_span = 15.0; // px of the 800 px page
constexpr double page_span = 800.0;

// One loaded design per size and span, shared by the benchmarks.
const Design& design(int path_count, double span) {
    static std::map<std::pair<int, double>, Design> designs;
    auto [it, fresh] = designs.try_emplace({path_count, span});
    if (!fresh)
        return it->second;
    Design& d = it->second;
    const std::filesystem::path file = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_render_{}_paths_{}.svg", path_count, span), path_count, span);
    d.loaded = gui::testing::load_design(file);
    std::filesystem::remove(file);
    geom::BBox box;
    for (const auto& e : d.loaded.elements)
        if (auto b = e->transformed_bbox())
            box.include(*b);
    if (!box.empty()) {
        d.scale = std::min(1920 / box.width(), 1080 / box.height());
        d.view = geom::Matrix::scaling(d.scale, d.scale) *
                 geom::Matrix::translation(-box.min_x, -box.min_y);
    }
    return d;
}

enum class Frame { first, panned, cached };

template <class MakeCanvas>
void render_frames(benchmark::State& state, MakeCanvas make_canvas, Frame frame,
                   double span = artwork_span) {
    const int path_count = static_cast<int>(state.range(0));
    const Design& d = design(path_count, span);
    if (d.loaded.elements.size() != static_cast<std::size_t>(path_count)) {
        state.SkipWithError("the design did not load");
        return;
    }
    const auto drop_caches = [&] {
        for (const auto& e : d.loaded.elements)
            e->deco.cache.reset();
    };
    drop_caches();
    gui::LaserRender renderer;
    gui::FrameCache frames;
    const auto draw = [&](double shift) {
        auto canvas = make_canvas();
        canvas->concat(geom::Matrix::translation(shift, 0) * d.view);
        frames.render(renderer, d.loaded.elements, *canvas, 0, d.scale);
        benchmark::DoNotOptimize(canvas);
    };
    if (frame != Frame::first)
        draw(0);
    double shift = 0;
    for (auto _ : state) {
        if (frame == Frame::first) {
            state.PauseTiming();
            drop_caches();
            frames.clear();
            state.ResumeTiming();
        } else if (frame == Frame::panned) {
            shift += 1;
        }
        draw(shift);
    }
    state.counters["frame_reused"] = frames.reused() ? 1 : 0;
    if (path_count == 50'000 && span == artwork_span) {
        state.counters["goal_first_ms"] = 500;
        state.counters["goal_cached_ms"] = 50;
    }
}

void BM_RasterCanvasFirst(benchmark::State& state) {
    render_frames(
        state, [] { return std::make_unique<gui::RasterCanvas>(1920, 1080); }, Frame::first);
}
void BM_RasterCanvasCached(benchmark::State& state) {
    render_frames(
        state, [] { return std::make_unique<gui::RasterCanvas>(1920, 1080); }, Frame::cached);
}
void BM_RasterCanvasFirstLongStrokes(benchmark::State& state) {
    render_frames(
        state, [] { return std::make_unique<gui::RasterCanvas>(1920, 1080); }, Frame::first,
        page_span);
}
BENCHMARK(BM_RasterCanvasFirst)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterCanvasFirstLongStrokes)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterCanvasCached)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);

#ifdef VANTREL_BENCH_WX
void image_canvas_frames(benchmark::State& state, Frame frame, double span = artwork_span) {
    render_frames(
        state, [] { return std::make_unique<gui::ImageCanvas>(1920, 1080); }, frame, span);
}
void BM_ImageCanvasFirst(benchmark::State& state) {
    image_canvas_frames(state, Frame::first);
}
void BM_ImageCanvasFirstLongStrokes(benchmark::State& state) {
    image_canvas_frames(state, Frame::first, page_span);
}
void BM_ImageCanvasPanned(benchmark::State& state) {
    image_canvas_frames(state, Frame::panned);
}
void BM_ImageCanvasCached(benchmark::State& state) {
    image_canvas_frames(state, Frame::cached);
}
BENCHMARK(BM_ImageCanvasFirst)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCanvasFirstLongStrokes)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCanvasPanned)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageCanvasCached)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);
#endif

// The thin-stroke painter alone, on one thread: a design of small parts as the window shows it
// fitted (each a line and a cubic within 13 px, a pen of 0.93 px) painted over a 1200 x 700
// picture. "parts" the paths painted per iteration; the time per path is what a wheel step at
// 500,000 parts pays for each of them on a band thread.
void BM_ThinStrokeSmallParts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    constexpr int width = 1200, height = 700;
    constexpr double span = 13.0;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> start_x(0.0, width - span), start_y(0.0, height - span);
    std::uniform_real_distribution<double> offset(0.0, span);
    std::vector<geom::Point> points;
    for (int i = 0; i < count; ++i) {
        const geom::Point origin(start_x(rng), start_y(rng));
        for (int k = 0; k < 5; ++k)
            points.emplace_back(origin.x + offset(rng), origin.y + offset(rng));
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xffffffffu);
    gui::PixelRows rows;
    rows.pixels = pixels.data();
    rows.stride = width;
    rows.width = width;
    rows.height = rows.end_row = height;
    rows.opaque = true;
    gui::ThinStroke stroke;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const geom::Point* p = &points[5 * static_cast<std::size_t>(i)];
            stroke.reset(0.93, 0.1);
            stroke.move_to(p[0]);
            stroke.line_to(p[1]);
            stroke.curve_to(p[2], p[3], p[4]);
            stroke.paint(rows, i % 2 == 0 ? 0xff000000u : 0xffff0000u);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ThinStrokeSmallParts)->ArgName("parts")->Arg(50'000)->Unit(benchmark::kMillisecond);

// The pass over every element that tells whether a kept frame still holds (each repaint, and a
// frame drawn in slices at its first and last call): "caches" 1 after a frame has made every
// element's render cache, which the pass reads too. At 318,000 paths it is part of a frame's
// 100 ms.
void BM_FramePass(benchmark::State& state) {
    const Design& d = design(static_cast<int>(state.range(0)), artwork_span);
    for (const auto& e : d.loaded.elements)
        e->deco.cache.reset();
    if (state.range(1)) {
#ifdef VANTREL_BENCH_WX
        gui::ImageCanvas canvas(1920, 1080);
#else
        gui::RasterCanvas canvas(1920, 1080); // keeps no caches
#endif
        canvas.concat(d.view);
        gui::LaserRender().render(d.loaded.elements, canvas, 0, d.scale);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(gui::frame_fingerprint(d.loaded.elements, d.view, 0, d.scale));
}
BENCHMARK(BM_FramePass)
    ->ArgNames({"paths", "caches"})
    ->Args({50'000, 1})
    ->Args({318'000, 0})
    ->Args({318'000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

#ifndef VANTREL_BENCH_WX
// Built with the toolkit, the entry is toolkit_main.cpp's, which initialises the toolkit first.
BENCHMARK_MAIN();
#endif
