// Geometry layer figures: path-data parsing in MB/s on a 1 MB string of mixed commands, and
// flattening (points/s) and exact bounds (segments/s) of 100k cubic segments. The hot loops
// reuse their output storage, so nothing is allocated per segment.
#include "platform/geom/flatten.h"
#include "platform/geom/number_format.h"
#include "platform/geom/path_data.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace {

using namespace vantrel::geom;

// About 1 MB of path data mixing every command, absolute and relative, with the number forms
// real files carry (integers, decimals, negative numbers, compact separators).
const std::string& mixed_path_data() {
    // The text is built once, on the first call, and both BM_ParsePathData and BM_WritePathData
    // share it. The fixed seed 42 gives the same input on every run.
    static const std::string text = [] {
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> c(-500, 500);
        auto num = [&](std::string& s) {
            // Rounds to three decimals, so the numbers stay short. For example, 123.45678 becomes
            // 123456.78, then 123457, then 123.457.
            const double v = std::nearbyint(c(rng) * 1000) / 1000;
            append_number(s, v);
        };
        std::string s;
        s.reserve(1 << 20);
        s += "M 0,0";
        static const char* cmds[] = {"L", "l", "C", "c", "Q", "q", "S",
                                     "s", "T", "H", "v", "A", "a", "Z M"};
        // Stops once the text reaches 1 << 20 = 1,048,576 bytes. The last command appended can
        // carry it a few bytes past that.
        while (s.size() < (1u << 20)) {
            const char* cmd = cmds[rng() % std::size(cmds)];
            s += ' ';
            s += cmd;
            s += ' ';
            int pairs = 1;
            // Picks how many x,y pairs follow the command. C/c take 3, and Q/q/S/s take 2.
            // Everything else keeps 1, including the "Z M" entry, whose M takes one pair. H and v
            // take a single number, so `continue` skips the pair loop.
            switch (cmd[0]) {
            case 'C':
            case 'c':
                pairs = 3;
                break;
            case 'Q':
            case 'q':
            case 'S':
            case 's':
                pairs = 2;
                break;
            case 'H':
            case 'v':
                num(s);
                continue;
            case 'A':
            case 'a':
                // Arc arguments are written as two radii, a rotation of 15, and two flag digits
                // joined with no separator (for example "10 "). The end point then comes from the
                // one pair after the switch.
                num(s);
                s += ' ';
                num(s);
                s += " 15 ";
                s += (rng() & 1) ? "1" : "0";
                s += (rng() & 1) ? "1 " : "0 ";
                break;
            default:
                break;
            }
            // Pairs are separated by a space, and each pair's x and y by a comma.
            for (int i = 0; i < pairs; ++i) {
                if (i)
                    s += ' ';
                num(s);
                s += ',';
                num(s);
            }
        }
        return s;
    }();
    return text;
}

void BM_ParsePathData(benchmark::State& state) {
    const std::string& text = mixed_path_data();
    Path path;
    for (auto _ : state) {
        path.clear(); // keeps the capacity: no allocation once warmed up
        PathDataResult r = parse_path_data(text, path);
        // A failed parse reports its message through SkipWithError instead of timing a half-built
        // path.
        if (!r)
            state.SkipWithError(r.message);
        benchmark::DoNotOptimize(path.size());
    }
    // Bytes are iterations times the text size, so the report reads as MB/s of path data.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // The segment count of the last parse, shown for scale.
    state.counters["segments"] = static_cast<double>(path.size());
}
BENCHMARK(BM_ParsePathData)->Unit(benchmark::kMillisecond);

void BM_WritePathData(benchmark::State& state) {
    // Parsed once, outside the timed loop, so only writing is measured.
    const Path path = parse_path(mixed_path_data());
    std::string out;
    for (auto _ : state) {
        out.clear();
        append_path_data(out, path);
        benchmark::DoNotOptimize(out.data());
    }
    // out holds exactly one write after the loop, so iterations × out.size() is the total written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WritePathData)->Unit(benchmark::kMillisecond);

// 100k cubic segments in one path, scene-unit sized (a few inches).
const Path& cubic_path() {
    // Seed 7. Each end point moves up to ±2000 from the previous one. The first control point is
    // offset from the start, and the second from the end, by up to ±2000 on each axis. The reserve
    // of 100001 is one move plus 100000 cubics.
    static const Path path = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> c(-2000, 2000);
        Path p;
        p.reserve(100001);
        p.move_to({0, 0});
        Point at{0, 0};
        for (int i = 0; i < 100000; ++i) {
            const Point end = at + Point{c(rng), c(rng)};
            p.cubic_to(at + Point{c(rng), c(rng)}, end + Point{c(rng), c(rng)}, end);
            at = end;
        }
        return p;
    }();
    return path;
}

void BM_FlattenCubics(benchmark::State& state) {
    const Path& path = cubic_path();
    // The argument is hundredths of a scene unit: 100 gives a tolerance of 1.0, and 10 gives 0.1.
    const double tolerance = static_cast<double>(state.range(0)) / 100.0;
    Polylines out;
    flatten(path, tolerance, out); // warm-up: the loop then reuses the grown storage
    for (auto _ : state) {
        flatten(path, tolerance, out);
        benchmark::DoNotOptimize(out.points.data());
    }
    // The point count from the last flatten. The rate counter multiplies it by iterations and
    // divides by elapsed time.
    const double points = static_cast<double>(out.points.size());
    state.counters["points"] = points;
    state.counters["points/s"] = benchmark::Counter(
        points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("tolerance " + format_number(tolerance) + " scene units");
}
BENCHMARK(BM_FlattenCubics)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_BBoxCubics(benchmark::State& state) {
    const Path& path = cubic_path();
    for (auto _ : state) {
        // Recomputed on every iteration from the same shared path, so each pass covers all 100001
        // entries.
        BBox b = path.bbox();
        benchmark::DoNotOptimize(b);
    }
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(path.size()) *
                                                          static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BBoxCubics)->Unit(benchmark::kMillisecond);

void BM_LengthCubics(benchmark::State& state) {
    const Path& path = cubic_path();
    for (auto _ : state)
        benchmark::DoNotOptimize(path.length(0.01, 2));
    state.counters["segments/s"] = benchmark::Counter(static_cast<double>(path.size()) *
                                                          static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.SetLabel("error 0.01, depth 2 (the operation time estimate)");
}
BENCHMARK(BM_LengthCubics)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
