// The curve plotter's point stream: points/s of a full drain, the time to the first point and
// the longest single step (the interpreter pulls points on a 10 ms tick, so no step may take
// more than 1 ms), with and without the knife compensations; and the thinning of a long
// vertical run, which splits one point at a time.
#include "planning/curve_plotter.h"
#include "planning/douglas_peucker.h"
#include "planning/testdata/long_paths.h"
#include "platform/geom/path.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

using vantrel::geom::Path;
using vantrel::geom::Point;
using vantrel::planning::CurvePlotter;
using vantrel::planning::DouglasPeucker;
using vantrel::planning::testdata::mixed_path;
using vantrel::planning::testdata::zigzag_path;

Path s_curves_path(int curves) {
    Path path;
    path.move_to({0, 0});
    for (int i = 0; i < curves; ++i) {
        const double x = 1000.0 * i;
        path.cubic_to({x + 800, 0}, {x + 200, 1000}, {x + 1000, 1000});
        path.cubic_to({x + 1800, 1000}, {x + 1200, 0}, {x + 1000, 0});
    }
    return path;
}

Path arcs_path(int arcs) {
    Path path;
    path.move_to({0, 0});
    for (int i = 1; i <= arcs; ++i)
        path.arc_to(500, 500, 0, false, i % 2 == 1, {1000.0 * i, 0});
    path.close();
    return path;
}

// Full drains of plot_path. The rate is that of the drain alone; the longest single step is the
// slowest next() of a second, untimed drain of the same path that reads the clock around every
// step (two clock reads a point would otherwise be a third of what the rate measures).
void drain(benchmark::State& state, const Path& path) {
    const double angle = state.range(0) ? 0.38 : 0.0;
    const double close = state.range(0) ? 0.97 : 0.0;
    std::int64_t points = 0;
    std::int64_t slow_steps = 0;
    double longest_step = 0;
    for (auto _ : state) {
        auto stream = CurvePlotter::plot_path(path, angle, close);
        while (auto p = stream.next()) {
            benchmark::DoNotOptimize(*p);
            ++points;
        }
        state.PauseTiming();
        auto stepped = CurvePlotter::plot_path(path, angle, close);
        for (;;) {
            const auto before = std::chrono::steady_clock::now();
            auto p = stepped.next();
            const std::chrono::duration<double> step = std::chrono::steady_clock::now() - before;
            longest_step = std::max(longest_step, step.count());
            slow_steps += step.count() > 1e-3;
            if (!p)
                break;
            benchmark::DoNotOptimize(*p);
        }
        state.ResumeTiming();
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    state.counters["points"] =
        static_cast<double>(points) / static_cast<double>(state.iterations());
    state.counters["longest_step_us"] = longest_step * 1e6;
    state.counters["goal_longest_step_us"] = 1000;
    // Steps over 1 ms per drain: on a loaded machine a preempted step shows up here too.
    state.counters["steps_over_1ms"] =
        static_cast<double>(slow_steps) / static_cast<double>(state.iterations());
}

void BM_PlotPathMixed100k(benchmark::State& state) {
    static const Path path = mixed_path(100000);
    drain(state, path);
}
void BM_PlotPathZigzag10k(benchmark::State& state) {
    static const Path path = zigzag_path(10000);
    drain(state, path);
}
void BM_PlotPathSCurves2k(benchmark::State& state) {
    static const Path path = s_curves_path(1000);
    drain(state, path);
}
void BM_PlotPathArcs500(benchmark::State& state) {
    static const Path path = arcs_path(500);
    drain(state, path);
}
BENCHMARK(BM_PlotPathMixed100k)
    ->ArgName("compensated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPathZigzag10k)
    ->ArgName("compensated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPathSCurves2k)
    ->ArgName("compensated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPathArcs500)
    ->ArgName("compensated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The same drains timed in this thread's CPU time, which leaves out the time the thread waits
// while other work runs: on a busy machine the wall-clock longest step above is mostly
// preemption, and this shows the work the slowest step itself does. Its clock costs a system
// call a step, so it is kept apart from the drains above and their points/s.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
void BM_LongestStepCpuZigzag10k(benchmark::State& state) {
    static const Path path = zigzag_path(10000);
    const double angle = state.range(0) ? 0.38 : 0.0;
    const double close = state.range(0) ? 0.97 : 0.0;
    std::vector<double> longest_per_drain;
    for (auto _ : state) {
        auto stream = CurvePlotter::plot_path(path, angle, close);
        double longest = 0;
        for (;;) {
            const double before = thread_seconds();
            auto p = stream.next();
            longest = std::max(longest, thread_seconds() - before);
            if (!p)
                break;
            benchmark::DoNotOptimize(*p);
        }
        longest_per_drain.push_back(longest);
    }
    std::sort(longest_per_drain.begin(), longest_per_drain.end());
    state.counters["longest_step_cpu_us"] = longest_per_drain.back() * 1e6;
    state.counters["median_drain_longest_step_cpu_us"] =
        longest_per_drain[longest_per_drain.size() / 2] * 1e6;
    state.counters["goal_longest_step_us"] = 1000;
}
BENCHMARK(BM_LongestStepCpuZigzag10k)
    ->ArgName("compensated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// From the call to the first point, path copy into the stream included.
void BM_TimeToFirstPoint(benchmark::State& state) {
    static const Path mixed = mixed_path(100000);
    static const Path zigzag = zigzag_path(10000);
    const Path& path = state.range(0) ? zigzag : mixed;
    for (auto _ : state) {
        auto stream = CurvePlotter::plot_path(path, 0.38, 0.97);
        benchmark::DoNotOptimize(stream.next());
    }
    state.counters["goal_us"] = 1000;
}
BENCHMARK(BM_TimeToFirstPoint)->ArgName("zigzag")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A vertical chord measures every interior point at the same sentinel distance, so a vertical
// run splits one point at a time; the first interior point is taken without a scan, which
// keeps this linear (points/s stays flat as the run grows).
void BM_ThinVerticalRun(benchmark::State& state) {
    std::vector<Point> run;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        run.push_back({100, static_cast<double>(i)});
    DouglasPeucker thinner;
    for (auto _ : state) {
        thinner.run(run);
        benchmark::DoNotOptimize(thinner.qualify_list.data());
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.range(0)) *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThinVerticalRun)->RangeMultiplier(10)->Range(1000, 100000);

// A zig-zag batch keeps every point and splits one or two points off at a time, each split
// searching the rest for its farthest point. Goal: at least 5 M points/s at 100k points, and
// points/s about flat from 1k to 100k (linear in practice).
void BM_ThinZigzag(benchmark::State& state) {
    std::vector<Point> run;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        run.push_back({static_cast<double>(i * 100), static_cast<double>((i % 2) * 1000)});
    DouglasPeucker thinner;
    for (auto _ : state) {
        thinner.run(run);
        benchmark::DoNotOptimize(thinner.qualify_list.data());
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.range(0)) *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    if (state.range(0) == 100000)
        state.counters["goal_points/s"] = 5e6;
}
BENCHMARK(BM_ThinZigzag)->RangeMultiplier(10)->Range(1000, 100000);

} // namespace

BENCHMARK_MAIN();
