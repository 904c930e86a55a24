// Loads a generated 5 MB SVG of 50,000 paths (in groups, with a class style sheet, the way
// drawing programs export) through SVGLoader into the element store, and reports the time per
// load and the peak heap it takes against the file size. Goals: under 0.5 s, peak heap under
// 10 times the file size.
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

constexpr int path_count = 50'000;

fs::path generate_document() {
    return vantrel::bench::generate_large_svg("vantrel_bench_io_50k_paths.svg", path_count);
}

void BM_LoadSvg50kPathsIntoStore(benchmark::State& state) {
    using namespace vantrel;
    static const fs::path file = generate_document();
    const auto file_bytes = static_cast<double>(fs::file_size(file));
    std::size_t peak_over_baseline = 0, elements = 0;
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
        elements = result ? store->count_elems() : 0;
        benchmark::DoNotOptimize(result);
        result.reset();
        store.reset();
        kernel.reset(); // freeing the store is not the load's time
        state.ResumeTiming();
    }
    if (elements != path_count)
        state.SkipWithError("not every path was loaded");
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak_over_baseline) / 1e6;
    state.counters["heap_per_file_byte"] = static_cast<double>(peak_over_baseline) / file_bytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
}
BENCHMARK(BM_LoadSvg50kPathsIntoStore)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    pugi::set_memory_management_functions(counted_allocate, counted_free);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
