// The window's first picture of a large design: the program started under a display of its
// own (xvfb-run) with a generated design of small parts on its command line (the render
// benchmark's generator), timed from the start until screenshots show the design on the bed
// (window_start.sh: the reddish pixels of the bed counted until they settle, so strokes under a
// pixel wide count too). The figure includes the start-up, the load with its dialog, and the
// frames that draw the design; a screenshot takes some 0.1-0.3 s, which bounds the figure's
// resolution. The program's peak resident memory (its high-water mark when the design is drawn)
// is reported beside. Goals: 1 s for 2,861 paths, 0.6 s for 50,000, 3 s and 700 MB for 500,000.
#include "bench/large_svg.h"
#include "bench/quick.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <string>

namespace {

bool have(const char* tool) {
    return std::system(fmt::format("command -v {} >/dev/null 2>&1", tool).c_str()) == 0;
}

struct StartRun {
    double drawn_s = -1;     // negative when nothing was drawn
    double peak_rss_mb = -1; // negative when the script could not read it
};

// The script's "drawn_s=" and "peak_rss_kb=" lines.
StartRun start_to_drawn(const std::filesystem::path& design, double limit) {
    const std::string command =
        fmt::format("xvfb-run -a -s '-screen 0 1600x1000x24' bash '{}' '{}' '{}' {}",
                    VANTREL_WINDOW_START_SCRIPT, VANTREL_PROGRAM, design.string(), limit);
    StartRun run;
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return run;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        const std::string_view text(line);
        if (text.starts_with("drawn_s=") && line[8] != 'n')
            run.drawn_s = std::strtod(line + 8, nullptr);
        else if (text.starts_with("peak_rss_kb=") && line[12] != 'n')
            run.peak_rss_mb = std::strtod(line + 12, nullptr) / 1e3;
    }
    pclose(out);
    return run;
}

void BM_WindowStartToDrawn(benchmark::State& state) {
    for (const char* tool : {"xvfb-run", "import", "convert", "bc"})
        if (!have(tool)) {
            state.SkipWithError(fmt::format("{} is not installed", tool).c_str());
            return;
        }
    const int paths = static_cast<int>(state.range(0));
    const std::filesystem::path design = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_window_start_{}.svg", paths), paths, 15.0);
    double total = 0, best = 1e9, peak_mb = -1;
    int runs = 0;
    for (auto _ : state) {
        const StartRun run = start_to_drawn(design, 60);
        if (run.drawn_s < 0) {
            state.SkipWithError("the design was not drawn within 60 s");
            break;
        }
        state.SetIterationTime(run.drawn_s);
        total += run.drawn_s;
        best = std::min(best, run.drawn_s);
        peak_mb = std::max(peak_mb, run.peak_rss_mb);
        ++runs;
    }
    std::filesystem::remove(design);
    if (runs > 0) {
        state.counters["start_to_drawn_s"] = total / runs;
        state.counters["best_s"] = best;
        state.counters["goal_s"] = paths <= 3'000 ? 1.0 : paths <= 50'000 ? 0.6 : 3.0;
        if (peak_mb >= 0)
            state.counters["peak_rss_MB"] = peak_mb;
        if (paths >= 500'000)
            state.counters["goal_peak_rss_MB"] = 700;
    }
}
BENCHMARK(BM_WindowStartToDrawn)
    ->ArgName("paths")
    ->Arg(2'861)
    ->Arg(50'000)
    ->Arg(500'000)
    ->UseManualTime()
    ->Iterations(vantrel::bench::iterations(3))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
