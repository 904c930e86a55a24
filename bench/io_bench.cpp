// Loads a generated SVG of 5,000, 50,000 and 500,000 paths (in groups, with a class style
// sheet, the way drawing programs export; 4.7 MB at 50k) through SVGLoader into the element
// store, and reports the time per load, the peak heap and what the store holds afterwards,
// against the file size. Goals at 50k paths: under 0.5 s, peak heap at most 10 times the file;
// the other sizes show that both grow linearly.
#include "bench/counting_heap.h"
#include "bench/large_svg.h"
#include "io/svg_format.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <new>
#include <pugixml.hpp>
#include <random>

namespace {

namespace fs = std::filesystem;
using vantrel::bench::allocation_count;
using vantrel::bench::counted_allocate;
using vantrel::bench::counted_free;
using vantrel::bench::heap_in_use;
using vantrel::bench::heap_peak;

void BM_LoadSvgIntoStore(benchmark::State& state) {
    using namespace vantrel;
    const int path_count = static_cast<int>(state.range(0));
    const fs::path file = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_io_{}_paths.svg", path_count), path_count);
    const auto file_bytes = static_cast<double>(fs::file_size(file));
    std::size_t peak_over_baseline = 0, elements = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto kernel = std::make_shared<Device>(nullptr, 0, nullptr);
        elements::register_elemental(*kernel);
        io::register_svg_loader(*kernel);
        auto store =
            kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
        const std::size_t baseline = heap_in_use.load();
        heap_peak.store(baseline);
        state.ResumeTiming();
        auto result = store->load(file);
        state.PauseTiming();
        peak_over_baseline = std::max(peak_over_baseline, heap_peak.load() - baseline);
        held = heap_in_use.load() - baseline;
        elements = result ? store->count_elems() : 0;
        benchmark::DoNotOptimize(result);
        result.reset();
        store.reset();
        kernel.reset(); // freeing the store is not the load's time
        state.ResumeTiming();
    }
    fs::remove(file);
    if (elements != static_cast<std::size_t>(path_count))
        state.SkipWithError("not every path was loaded");
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak_over_baseline) / 1e6;
    if (path_count == 50'000) {
        state.counters["goal_ms"] = 500;
        state.counters["goal_heap_per_file_byte"] = 10;
    }
    state.counters["store_MB"] = static_cast<double>(held) / 1e6;
    state.counters["heap_per_file_byte"] = static_cast<double>(peak_over_baseline) / file_bytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
}
BENCHMARK(BM_LoadSvgIntoStore)
    ->ArgName("paths")
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    pugi::set_memory_management_functions(counted_allocate, counted_free);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
