// Loads a generated 5 MB SVG of 50,000 paths (in groups, with a class style sheet, the way
// drawing programs export) through SVGLoader into the element store, and reports the time per
// load and the peak heap it takes against the file size. Goals: under 0.5 s, peak heap under
// 10 times the file size.
#include "io/svg_format.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <new>
#include <pugixml.hpp>
#include <random>

namespace {

// g++ cannot see that every block below comes from counted_allocate.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Heap accounting: every allocation carries its size in a header, so the bytes in use and
// their peak are known exactly (the XML parser is routed through the same functions).
std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};
std::atomic<std::size_t> allocation_count{0};
constexpr std::size_t header = alignof(std::max_align_t);

void* counted_allocate(std::size_t size) {
    void* block = std::malloc(size + header);
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = size;
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    const std::size_t now = heap_in_use.fetch_add(size) + size;
    std::size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + header;
}

void counted_free(void* p) {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - header;
    heap_in_use.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = counted_allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace {

namespace fs = std::filesystem;

constexpr int path_count = 50'000;

fs::path generate_document() {
    const fs::path file = fs::temp_directory_path() / "vantrel_bench_io_50k_paths.svg";
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coordinate(0.0, 800.0);
    const auto c = [&] { return fmt::format("{:.2f}", coordinate(rng)); };
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"800px\" height=\"800px\" "
        "viewBox=\"0 0 800 800\">\n<style type=\"text/css\">.st0{fill:none;stroke:#000000;"
        "stroke-miterlimit:10;}.st1{fill:none;stroke:#FF0000;}</style>\n";
    for (int i = 0; i < path_count; ++i) {
        if (i % 100 == 0)
            text += "<g>\n";
        text += fmt::format("<path class=\"st{}\" d=\"M{},{}L{},{}C{},{},{},{},{},{}\"/>\n", i % 2,
                            c(), c(), c(), c(), c(), c(), c(), c(), c(), c());
        if (i % 100 == 99)
            text += "</g>\n";
    }
    text += "</svg>\n";
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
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
        auto store = kernel->using_as<elements::Elemental>("module",
                                                           elements::Elemental::instance_name);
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
