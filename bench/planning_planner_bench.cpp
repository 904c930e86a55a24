// The cut planner against a greedy nearest-neighbour tour on seeded strokes and nests: travel
// of the input order, of the greedy tour and of the planner, their ratio, and inner-before-outer
// violations; and the hatch fill of a 100 mm square at 0.1 mm spacing.
#include "planning/cut_planner.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace vantrel;
using geom::Path;
using geom::Point;

constexpr double mm = 1000.0 / 25.4; // scene units per millimetre

// n open strokes 2..20 mm long on a 600 x 400 mm bed, seeded.
Path random_strokes(int n) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> x(0, 600 * mm), y(0, 400 * mm), len(2 * mm, 20 * mm),
        angle(0, 2 * M_PI);
    Path p;
    for (int i = 0; i < n; ++i) {
        const Point a{x(rng), y(rng)};
        p.move_to(a);
        p.line_to(geom::polar(a, angle(rng), len(rng)));
    }
    return p;
}

// A grid of square nests, 1..3 squares inside each outer one, listed outer first, nests in
// shuffled order; n subpaths or a few more. Every square starts at a corner of its own.
Path random_nests(int n) {
    std::mt19937 rng(static_cast<unsigned>(n) + 1);
    std::uniform_int_distribution<int> holes(1, 3);
    std::vector<Path> nests;
    int count = 0;
    for (int cell = 0; count < n; ++cell) {
        const double cx = (cell % 40) * 15 * mm, cy = (cell / 40) * 15 * mm;
        Path nest;
        const int depth = 1 + holes(rng);
        for (int d = 0; d < depth; ++d, ++count) {
            const double inset = d * 1.5 * mm, side = 12 * mm - 2 * inset;
            const Point o{cx + inset, cy + inset};
            nest.move_to(o).line_to({o.x + side, o.y}).line_to({o.x + side, o.y + side});
            nest.line_to({o.x, o.y + side}).close();
        }
        nests.push_back(nest);
    }
    std::shuffle(nests.begin(), nests.end(), rng);
    Path all;
    for (const Path& nest : nests)
        all.append(nest);
    return all;
}

// From the first subpath's start, always the nearest free end of any remaining subpath.
Path nearest_neighbour(const Path& input) {
    std::vector<Path> subs = input.subpaths();
    std::vector<char> used(subs.size(), 0);
    Path out;
    if (subs.empty())
        return out;
    out.append(subs[0]);
    used[0] = 1;
    Point at = *subs[0].last_point();
    for (std::size_t step = 1; step < subs.size(); ++step) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t pick = 0;
        bool flip = false;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (used[i])
                continue;
            const double ds = geom::distance_squared(at, *subs[i].first_point());
            const double de = geom::distance_squared(at, *subs[i].last_point());
            if (ds < best)
                best = ds, pick = i, flip = false;
            if (de < best)
                best = de, pick = i, flip = true;
        }
        used[pick] = 1;
        const Path next = flip ? subs[pick].reversed() : subs[pick];
        out.append(next);
        at = *next.last_point();
    }
    return out;
}

// Squares cut before a square that contains them, read from their sizes and corners.
long nest_violations(const Path& p) {
    const std::vector<Path> subs = p.subpaths();
    long violations = 0;
    for (std::size_t i = 0; i < subs.size(); ++i)
        for (std::size_t j = i + 1; j < subs.size(); ++j) {
            const geom::BBox a = subs[i].bbox(), b = subs[j].bbox();
            if (a.contains(b) && !(a == b))
                ++violations;
        }
    return violations;
}

void report_travel(benchmark::State& state, const Path& input, const Path& planned) {
    const double in =
        planning::CutPlanner::length_travel(planning::CutPlanner::optimize_cut_inside(input));
    const double nn = planning::CutPlanner::length_travel(nearest_neighbour(input));
    const double out = planning::CutPlanner::length_travel(planned);
    state.counters["input_m"] = in / mm / 1000;
    state.counters["nn_m"] = nn / mm / 1000;
    state.counters["planner_m"] = out / mm / 1000;
    state.counters["planner_per_nn"] = nn > 0 ? out / nn : 0;
}

void BM_OptimizeTravel(benchmark::State& state) {
    const Path input = random_strokes(static_cast<int>(state.range(0)));
    Path planned;
    for (auto _ : state)
        benchmark::DoNotOptimize(planned = planning::CutPlanner::optimize_travel(input));
    report_travel(state, input, planned);
}
BENCHMARK(BM_OptimizeTravel)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_OptimizeGeneral(benchmark::State& state) {
    const Path input = random_nests(static_cast<int>(state.range(0)));
    Path planned;
    for (auto _ : state)
        benchmark::DoNotOptimize(planned = planning::CutPlanner::optimize_general(input));
    report_travel(state, input, planned);
    state.counters["subpaths"] = static_cast<double>(input.subpaths().size());
    state.counters["planner_violations"] = static_cast<double>(nest_violations(planned));
    state.counters["nn_violations"] =
        static_cast<double>(nest_violations(nearest_neighbour(input)));
}
BENCHMARK(BM_OptimizeGeneral)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// A 100 mm square at 0.1 mm spacing: 1,000 rungs. Goal: under 50 ms.
void BM_HatchSquare(benchmark::State& state) {
    Path square;
    square.move_to({0, 0}).line_to({100 * mm, 0}).line_to({100 * mm, 100 * mm});
    square.line_to({0, 100 * mm}).close();
    const std::vector<Path> input = {square};
    Path hatch;
    for (auto _ : state)
        benchmark::DoNotOptimize(hatch = planning::CutPlanner::eulerian_fill(input, 0.1 * mm));
    long rungs = 0;
    for (const geom::Segment& s : hatch)
        if (const auto* line = std::get_if<geom::Line>(&s); line && line->start.y == line->end.y)
            ++rungs;
    state.counters["rungs"] = static_cast<double>(rungs);
    state.counters["strokes"] = static_cast<double>(hatch.subpaths().size());
}
BENCHMARK(BM_HatchSquare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
