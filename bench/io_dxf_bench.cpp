// Loads a generated DXF of N LINE entities (10k, 100k, 1M) forming N/10 closed ten-sided
// outlines, written in shuffled order so that both joining rules and long searches happen,
// through DxfLoader. Reports time per load, entities per second (which must stay level
// across the sizes: joining is not quadratic) and the peak heap against the file size.
// Goals: 100k entities under 1 s, peak heap under 10 times the file size.
#include "bench/counting_heap.h"
#include "bench/quick.h"
#include "io/dxf_loader.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <malloc.h>
#include <random>

namespace {

namespace fs = std::filesystem;
using vantrel::bench::heap_in_use;
using vantrel::bench::heap_peak;

fs::path generate(int lines) {
    const fs::path file =
        fs::temp_directory_path() / fmt::format("vantrel_bench_dxf_{}.dxf", lines);
    struct Segment {
        double x1, y1, x2, y2;
    };
    std::vector<Segment> segments;
    segments.reserve(static_cast<std::size_t>(lines));
    const int outlines = lines / 10;
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(outlines))));
    for (int k = 0; k < outlines; ++k) {
        const double cx = (k % columns) * 3.0, cy = (k / columns) * 3.0;
        for (int i = 0; i < 10; ++i) {
            const double a0 = i * 2 * M_PI / 10, a1 = (i + 1) % 10 * 2 * M_PI / 10;
            segments.push_back(
                {cx + std::cos(a0), cy + std::sin(a0), cx + std::cos(a1), cy + std::sin(a1)});
        }
    }
    std::shuffle(segments.begin(), segments.end(), std::mt19937(5));
    std::ofstream out(file);
    out << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (const auto& s : segments)
        out << fmt::format(
            "0\nLINE\n8\n0\n62\n1\n10\n{}\n20\n{}\n30\n0.0\n11\n{}\n21\n{}\n31\n0.0\n", s.x1, s.y1,
            s.x2, s.y2);
    out << "0\nENDSEC\n0\nEOF\n";
    return file;
}

// One load into a fresh store; the peak heap over the baseline when counting is on.
struct LoadOutcome {
    std::size_t elements = 0;
    std::size_t peak_over_baseline = 0;
};
LoadOutcome load_once(const fs::path& file, benchmark::State* timed) {
    using namespace vantrel;
    auto kernel = std::make_shared<Device>(nullptr, 0, nullptr);
    elements::register_elemental(*kernel);
    io::register_dxf_loader(*kernel);
    // Kept at true size, so that the timed work is reading and joining.
    kernel->setting(ValueType::Bool, "dxf_center", Value(false));
    auto store =
        kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
    const std::size_t baseline = heap_in_use.load();
    heap_peak.store(baseline);
    // The million-line drawing builds more than the smallest machines' default allows: each
    // case gets room enough, so every size is measured wherever it runs.
    elements::LoadOptions options;
    options.memory_budget = std::size_t{8} << 30;
    // Each load starts with the heap given back to the system, as the program's first large
    // load does: the memory a load touches is much of its time (every fresh page is a fault),
    // and what malloc kept from the load before depends on the sizes it has seen, so without
    // this the figure moved with the allocation sizes rather than with the work.
    malloc_trim(0);
    if (timed)
        timed->ResumeTiming();
    auto result = store->load(file, options);
    if (timed)
        timed->PauseTiming();
    LoadOutcome outcome{result ? store->count_elems() : 0, heap_peak.load() - baseline};
    result.reset();
    store.reset();
    kernel.reset();
    return outcome;
}

// The timed loads run with the heap counting off (its atomic operations on every one of the
// reader's many small allocations would be timed too); one more load, untimed, counts the heap.
void BM_LoadDxfLinesJoiningIntoOutlines(benchmark::State& state) {
    using vantrel::bench::heap_counting;
    const int lines = static_cast<int>(state.range(0));
    const fs::path file = generate(lines);
    const auto file_bytes = static_cast<double>(fs::file_size(file));
    std::size_t elements = 0;
    heap_counting = false;
    LoadOutcome counted;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            elements = load_once(file, &state).elements;
            state.ResumeTiming();
        }
        heap_counting = true;
        counted = load_once(file, nullptr);
    } catch (const std::exception& error) {
        heap_counting = true;
        fs::remove(file);
        state.SkipWithError(error.what());
        return;
    }
    fs::remove(file);
    if (elements != static_cast<std::size_t>(lines / 10) || counted.elements != elements)
        state.SkipWithError(fmt::format("{} outlines, not {}", elements, lines / 10).c_str());
    state.counters["entities_per_s"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["heap_per_file_byte"] =
        static_cast<double>(counted.peak_over_baseline) / file_bytes;
}
BENCHMARK(BM_LoadDxfLinesJoiningIntoOutlines)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(2));

} // namespace

BENCHMARK_MAIN();
