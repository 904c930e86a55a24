// The window's first picture of a large design: the program started under a display of its
// own (xvfb-run) with a generated design of small parts on its command line (the render
// benchmark's generator), timed from the start until the screen shows the design on the bed.
// This program, an X client beside it, reads the right half of the screen (where the bed is)
// every 20 ms or so and counts its reddish pixels: the design's red strokes, however thin,
// where the empty bed is grey and white. Once the count has settled (every read of the last
// second within 1 % of the last), the design is drawn at the first read that held nine tenths
// of it. The reads are cheap beside the program on its cores, a couple of milliseconds each,
// so the figure's resolution is about their interval. It includes the start-up, the load with
// its dialog, and the frames that draw the design. The program's peak resident memory (its
// high-water mark when the design is drawn) is reported beside. Goals: 1 s for 2,861 paths,
// 0.6 s for 50,000, 3 s and 700 MB for 500,000.
#include "bench/large_svg.h"
#include "bench/quick.h"
#include "bench/x_program.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vantrel::bench::Clock;
using vantrel::bench::ms_since;

// The program's peak resident memory so far (the kernel's high-water mark), in kB; -1 when it
// cannot be read.
long peak_rss_kb(pid_t pid) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Under the display: prints "drawn_s=<seconds from the start>" (or "drawn_s=none" after the
// limit) and "peak_rss_kb=<...>".
int probe(const char* program, const char* design, double limit_s) {
    Display* display = vantrel::bench::open_probe_display();
    if (!display)
        return 2;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    const vantrel::bench::Region bed_side{width / 2, 0, width - width / 2, height};
    const auto start = Clock::now();
    vantrel::bench::StartedProgram running(program, {design});
    if (!running.started())
        return 2;
    std::vector<double> times;
    std::vector<std::size_t> counts;
    double drawn = -1;
    while (drawn < 0 && ms_since(start) < limit_s * 1000) {
        const double now = ms_since(start) / 1000;
        const std::vector<std::uint32_t> pixels = vantrel::bench::grab(display, bed_side);
        if (!pixels.empty()) {
            const std::size_t c = static_cast<std::size_t>(
                std::count_if(pixels.begin(), pixels.end(), vantrel::bench::reddish));
            times.push_back(now);
            counts.push_back(c);
            const std::size_t n = counts.size();
            const auto near = [c](std::size_t other) {
                const double d = static_cast<double>(other) - static_cast<double>(c);
                return d * d < (c / 100.0) * (c / 100.0);
            };
            bool settled = false;
            if (c > 300)
                for (std::size_t k = n - 1; k-- > 0 && near(counts[k]);)
                    if (times[n - 1] - times[k] >= 1) {
                        settled = true;
                        break;
                    }
            if (settled)
                for (std::size_t i = 0; i < n; ++i)
                    if (counts[i] * 10 >= c * 9) {
                        drawn = times[i];
                        break;
                    }
        }
        usleep(20'000);
    }
    const long peak = peak_rss_kb(running.pid());
    XCloseDisplay(display);
    if (drawn < 0)
        std::printf("drawn_s=none\n");
    else
        std::printf("drawn_s=%.3f\n", drawn);
    if (peak < 0)
        std::printf("peak_rss_kb=none\n");
    else
        std::printf("peak_rss_kb=%ld\n", peak);
    return 0;
}

struct StartRun {
    double drawn_s = -1;     // negative when nothing was drawn
    double peak_rss_mb = -1; // negative when the probe could not read it
};

// The probe's "drawn_s=" and "peak_rss_kb=" lines.
StartRun start_to_drawn(const std::filesystem::path& design, double limit) {
    const std::string printed = vantrel::bench::probe_under_display(
        {VANTREL_PROGRAM, design.string(), fmt::format("{}", limit)});
    StartRun run;
    if (const std::size_t at = printed.find("drawn_s=");
        at != std::string::npos && printed[at + 8] != 'n')
        run.drawn_s = std::strtod(printed.c_str() + at + 8, nullptr);
    if (const std::size_t at = printed.find("peak_rss_kb=");
        at != std::string::npos && printed[at + 12] != 'n')
        run.peak_rss_mb = std::strtod(printed.c_str() + at + 12, nullptr) / 1e3;
    return run;
}

void BM_WindowStartToDrawn(benchmark::State& state) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        state.SkipWithError("xvfb-run is not installed");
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

int main(int argc, char** argv) {
    return vantrel::bench::probe_or_benchmarks(
        argc, argv, [](const char* program, const char* design, const char* option) {
            return probe(program, design, std::atof(option));
        });
}
