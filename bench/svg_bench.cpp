// Reads a generated 5 MB SVG of 50,000 paths (in groups, with a class style sheet, the way
// drawing programs export) and reports the time per read and the peak heap it takes, against
// the file size. Goals: under 0.5 s, peak heap under 10 times the file size.
#include "bench/counting_heap.h"
#include "bench/large_svg.h"
#include "platform/svg/document.h"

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
    return vantrel::bench::generate_large_svg("vantrel_bench_50k_paths.svg", path_count);
}

void BM_ReadSvg50kPaths(benchmark::State& state) {
    static const fs::path file = generate_document();
    const auto file_bytes = static_cast<double>(fs::file_size(file));
    vantrel::svg::ReadOptions options;
    options.outer_transform = vantrel::geom::Matrix::scaling(1000.0 / 96, 1000.0 / 96);
    std::size_t peak_over_baseline = 0;
    std::size_t nodes = 0, allocations = 0;
    for (auto _ : state) {
        const std::size_t baseline = heap_in_use.load();
        heap_peak.store(baseline);
        const std::size_t allocations_before = allocation_count.load();
        auto doc = vantrel::svg::read_svg_file(file, options);
        peak_over_baseline = std::max(peak_over_baseline, heap_peak.load() - baseline);
        allocations = allocation_count.load() - allocations_before;
        nodes = doc.nodes.size();
        benchmark::DoNotOptimize(doc);
        state.PauseTiming(); // freeing the result is the caller's time, not the read's
        doc = {};
        state.ResumeTiming();
    }
    if (nodes != path_count)
        state.SkipWithError("not every path was read");
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak_over_baseline) / 1e6;
    state.counters["heap_per_file_byte"] = static_cast<double>(peak_over_baseline) / file_bytes;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
}
BENCHMARK(BM_ReadSvg50kPaths)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    pugi::set_memory_management_functions(counted_allocate, counted_free);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
