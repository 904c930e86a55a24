// One drag step of a selection of 10,000 paths (the SVG benchmarks' generated design, every
// element selected): the pointer moves a pixel, the selection widget moves the elements, and
// the scene (bed, grid, elements, selection box, rulers) is drawn into a 1000 x 600 picture on
// the toolkit's canvas, as the window's redraw does. Goal: a frame time under 50 ms.
#include "bench/large_svg.h"
#include "bench/quiet_scene_host.h"
#include "gui/render/testing/loaded_design.h"
#include "gui/scene/widgets/scene_widgets.h"
#include "gui/wx/image_canvas.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using namespace vantrel;

void BM_DragSelectionFrame(benchmark::State& state) {
    const std::filesystem::path file = bench::generate_large_svg(
        "vantrel_bench_scene_drag.svg", static_cast<int>(state.range(0)));
    gui::testing::LoadedDesign design = gui::testing::load_design(file);
    std::filesystem::remove(file);
    design.store->set_selected(design.elements);
    const auto b = design.store->bounds();
    if (!b) {
        state.SkipWithError("the design did not load");
        return;
    }
    bench::QuietHost host({1000, 600});
    bench::NoTree tree;
    gui::LaserRender renderer;
    gui::LaserPath laser_path;
    gui::Scene scene;
    gui::SceneContext context{*design.kernel, *design.store, host, tree};
    gui::SceneWidgets widgets{scene, context, renderer, laser_path};
    gui::focus_viewport_scene(scene, geom::BBox((*b)[0], (*b)[1], (*b)[2], (*b)[3]), {1000, 600},
                              0.1);
    geom::Point at = scene.convert_scene_to_window({((*b)[0] + (*b)[2]) / 2, ((*b)[1] + (*b)[3]) / 2});
    scene.event(at, "leftdown");
    for (auto _ : state) {
        at.x += 1;
        if (state.range(1) != 0)
            scene.event(at, "move");
        gui::ImageCanvas canvas(1000, 600);
        scene.draw(canvas);
        benchmark::DoNotOptimize(canvas.picture());
    }
    scene.event(at, "leftup");
    state.counters["paths"] = static_cast<double>(design.elements.size());
}
// Second argument 1: a drag step; 0: the same frame drawn again without a move, for
// comparison.
BENCHMARK(BM_DragSelectionFrame)
    ->Args({10'000, 1})
    ->Args({10'000, 0})
   ->Unit(benchmark::kMillisecond);

} // namespace
