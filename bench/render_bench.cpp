// Renders the generated design of 5,000, 50,000 and 500,000 paths (the SVG benchmarks'
// generator, loaded through SVGLoader) fitted into a 1920 x 1080 raster canvas, the headless
// canvas the job preparation draws on. The renderer keeps no per-element caches yet, so every
// frame costs what the first does. Goals at 50k paths: a first frame under 500 ms, a repeated
// one under 50 ms.
#include "bench/large_svg.h"
#include "gui/render/laser_render.h"
#include "gui/render/raster_canvas.h"
#include "io/svg_format.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>

namespace {

using namespace vantrel;

void BM_RenderDesignFrame(benchmark::State& state) {
    const int path_count = static_cast<int>(state.range(0));
    const std::filesystem::path file = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_render_{}_paths.svg", path_count), path_count);
    auto kernel = std::make_shared<Device>(nullptr, 0, nullptr);
    elements::register_elemental(*kernel);
    io::register_svg_loader(*kernel);
    auto store =
        kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
    auto loaded = store->load(file);
    std::filesystem::remove(file);
    const std::vector<elements::ElementPtr> design = store->elems();
    geom::BBox box;
    for (const auto& e : design)
        if (auto b = e->transformed_bbox())
            box.include(*b);
    if (design.size() != static_cast<std::size_t>(path_count) || box.empty()) {
        state.SkipWithError("the design did not load");
        return;
    }
    const double scale = std::min(1920 / box.width(), 1080 / box.height());
    const geom::Matrix view =
        geom::Matrix::scaling(scale, scale) * geom::Matrix::translation(-box.min_x, -box.min_y);
    for (auto _ : state) {
        gui::RasterCanvas canvas(1920, 1080);
        canvas.concat(view);
        gui::LaserRender().render(design, canvas, 0, scale);
        benchmark::DoNotOptimize(canvas);
    }
    if (path_count == 50'000) {
        state.counters["goal_first_ms"] = 500;
        state.counters["goal_cached_ms"] = 50;
    }
}
BENCHMARK(BM_RenderDesignFrame)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
