// Load time of one DXF SPLINE of n and 2n control points (cubic, uniform knots) and of a PLT
// file of n and 2n "PU0,0;PD1,1;" pairs, each through its loader into a fresh store. Prints
// the processor time at 2n over that at n for each; goal: at most 2.3 (linear, not quadratic).
#include "bench/quick.h"
#include "io/dxf_loader.h"
#include "io/plt_loader.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

fs::path spline_file(int points) {
    const fs::path file =
        fs::temp_directory_path() / fmt::format("vantrel_bench_spline_{}.dxf", points);
    std::ofstream out(file);
    out << "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n3\n";
    out << fmt::format("72\n{}\n73\n{}\n74\n0\n", points + 4, points);
    for (int i = 0; i < points + 4; ++i)
        out << fmt::format("40\n{}\n", std::clamp(i - 3, 0, points - 3));
    for (int i = 0; i < points; ++i)
        out << fmt::format("10\n{}\n20\n{}\n30\n0\n", i, (i % 2) * 5);
    out << "0\nENDSEC\n0\nEOF\n";
    return file;
}

fs::path plt_file(int pairs) {
    const fs::path file =
        fs::temp_directory_path() / fmt::format("vantrel_bench_plt_{}.plt", pairs);
    std::ofstream out(file);
    out << "IN;";
    for (int i = 0; i < pairs; ++i)
        out << "PU0,0;PD1,1;";
    return file;
}

std::size_t load_once(const fs::path& file) {
    using namespace vantrel;
    auto kernel = std::make_shared<Device>(nullptr, 0, nullptr);
    elements::register_elemental(*kernel);
    io::register_dxf_loader(*kernel);
    io::register_plt_loader(*kernel);
    kernel->setting(ValueType::Bool, "dxf_center", Value(false));
    auto store =
        kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
    auto result = store->load(file);
    return result ? store->count_elems() : 0;
}

void run(benchmark::State& state, const fs::path& file) {
    std::size_t elements = 0;
    for (auto _ : state)
        elements = load_once(file);
    fs::remove(file);
    if (elements == 0)
        state.SkipWithError("nothing loaded");
}

void BM_LoadDxfSpline(benchmark::State& state) {
    run(state, spline_file(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadDxfSpline)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(3));

void BM_LoadPlt(benchmark::State& state) {
    run(state, plt_file(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadPlt)
    ->Arg(150'000)
    ->Arg(300'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(3));

// Keeps each run's processor time per iteration (steadier than the wall clock on a shared
// machine), so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                seconds[run.run_name.function_name].push_back(run.cpu_accumulated_time /
                                                              double(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, times] : reporter.seconds)
        if (times.size() == 2 && times[0] > 0)
            fmt::print("{}: {:.1f} ms at n, {:.1f} ms at 2n (processor time), ratio {:.2f} (goal "
                       "<= 2.3)\n",
                       name, times[0] * 1e3, times[1] * 1e3, times[1] / times[0]);
    benchmark::Shutdown();
    return 0;
}
