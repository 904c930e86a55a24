// The job window's Start on a large design of curved glyphs (bench/artwork_designs.h): the
// window opened on one cut operation holding every glyph, its preparation run (the cut order),
// then the press that hands the list to the spooler. Reported: the window's opening (its copy
// of the operation), the preparation, and that last press, which the user waits for on the
// window's thread before the job is queued.
#include "bench/artwork_designs.h"
#include "bench/quick.h"
#include "gui/render/testing/loaded_design.h"
#include "gui/windows/job_list.h"
#include "kernel/spooler.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

namespace {

using namespace vantrel;
using Steady = std::chrono::steady_clock;

double ms_since(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void BM_JobWindowStart(benchmark::State& state) {
    const int subpaths = static_cast<int>(state.range(0));
    const auto file = std::filesystem::temp_directory_path() /
                      fmt::format("vantrel_bench_job_window_{}.svg", subpaths);
    std::ofstream(file) << bench::letters_svg(subpaths);
    gui::testing::LoadedDesign design = gui::testing::load_design(file);
    std::filesystem::remove(file);
    if (design.elements.empty()) {
        state.SkipWithError("the design did not load");
        return;
    }
    design.kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
    design.kernel->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    auto spooler = spooler_of(*design.kernel);
    auto operation = elements::LaserOperation::make({{"operation", Value("Cut")}});
    operation->children = design.elements;
    double open_ms = 0, prepare_ms = 0, press_ms = 0;
    for (auto _ : state) {
        auto start = Steady::now();
        gui::JobInfo job(*design.kernel, {operation});
        open_ms += ms_since(start);
        start = Steady::now();
        while (!job.pending().empty())
            job.press();
        prepare_ms += ms_since(start);
        start = Steady::now();
        job.press();
        press_ms += ms_since(start);
        state.PauseTiming();
        spooler->clear_queue();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open_ms / n;
    state.counters["prepare_ms"] = prepare_ms / n;
    state.counters["start_press_ms"] = press_ms / n;
    state.counters["elements"] = static_cast<double>(design.elements.size());
}
BENCHMARK(BM_JobWindowStart)
    ->ArgName("subpaths")
    ->Arg(3'000)
    ->Arg(30'000)
    ->Iterations(vantrel::bench::iterations(3))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
