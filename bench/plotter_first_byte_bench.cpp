// The job's preparation on large designs, as a headless run does it: `load`, `plan default`,
// then the time from `plan fulfill` to the first byte the plotter's controller is handed, the
// heap's peak over that time against the heap the loaded design holds, and of the cut order:
// inner shapes cut after a shape that holds them (violations) and travel against a greedy
// nearest-neighbour tour. Straight-line families on a 600 x 400 mm page: random open
// polylines spanning the page (four points each), small closed parts apart from each other,
// and nests of two to four squares (each square its own path, outer ones listed first). Curved
// families that look like artwork (bench/artwork_designs.h): glyphs with counters, parts with
// holes, a map's islands in lakes in coastlines. Piles: the same square stacked, squares
// around one centre, the same DXF line stacked, and a small file whose `use` fan-out the load
// caps. Goals: first byte within 0.3 s for the curved designs at 3k subpaths and 3 s at 30k,
// within 2 s for the piles and for the open polylines at 100k; peak at most 3 times the loaded
// design; no violation; travel at most 1.5 times the greedy tour's on nests and 1.0 times
// without.
#include "bench/artwork_designs.h"
#include "bench/counting_heap.h"
#include "bench/headless_plotter.h"
#include "io/dxf_loader.h"
#include "planning/box_nesting_index.h"
#include "planning/cut_planner.h"
#include "planning/inner_first_order.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {
using namespace vantrel;
using Steady = std::chrono::steady_clock;
using bench::heap_in_use;
using bench::heap_peak;

enum Family {
    open_polylines,
    closed_parts,
    nests,
    letters,
    holed_parts,
    islands,
    coincident_squares,
    concentric_squares,
    coincident_dxf_lines,
    use_fan_out,
};
constexpr const char* family_names[] = {
    "open_polylines",
    "closed_parts",
    "nests",
    "letters",
    "holed_parts",
    "islands",
    "coincident_squares",
    "concentric_squares",
    "coincident_dxf_lines",
    "use_fan_out",
};
constexpr double page_w = bench::artwork_page_w, page_h = bench::artwork_page_h;

std::string polygon(const std::vector<geom::Point>& points, bool closed) {
    std::string d = fmt::format("M{:.3f},{:.3f}", points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        d += fmt::format("L{:.3f},{:.3f}", points[i].x, points[i].y);
    if (closed)
        d += "Z";
    return fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"#ff0000\"/>\n", d);
}

std::string artwork(Family family, int count) {
    switch (family) {
    case letters:
        return bench::letters_svg(count);
    case holed_parts:
        return bench::holed_parts_svg(count);
    case islands:
        return bench::islands_svg(count);
    case coincident_squares:
        return bench::coincident_squares_svg(count);
    case concentric_squares:
        return bench::concentric_squares_svg(count);
    case coincident_dxf_lines:
        return bench::coincident_lines_dxf(count);
    case use_fan_out:
        return bench::use_fan_out_svg();
    default:
        return {};
    }
}

std::filesystem::path write_design(Family family, int count) {
    const auto file = std::filesystem::temp_directory_path() /
                      fmt::format("vantrel_bench_first_byte_{}_{}.{}", family_names[family], count,
                                  family == coincident_dxf_lines ? "dxf" : "svg");
    if (family > nests) {
        const std::string text = artwork(family, count);
        std::ofstream(file, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return file;
    }
    std::mt19937 rng(static_cast<unsigned>(count) * 3 + family);
    std::uniform_real_distribution<double> x(0, page_w), y(0, page_h), unit(0, 1);
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    if (family == open_polylines) {
        for (int i = 0; i < count; ++i)
            paths.push_back(polygon(
                {{x(rng), y(rng)}, {x(rng), y(rng)}, {x(rng), y(rng)}, {x(rng), y(rng)}}, false));
    } else if (family == closed_parts) {
        // Hexagons apart from each other, one in each cell of a grid over the page, at a
        // place and size of their own, cells in shuffled order.
        const double cell = std::sqrt(page_w * page_h / count);
        const int columns = std::max(1, static_cast<int>(page_w / cell));
        std::vector<int> cells(static_cast<std::size_t>(count));
        std::iota(cells.begin(), cells.end(), 0);
        std::shuffle(cells.begin(), cells.end(), rng);
        for (const int at : cells) {
            const double r = cell * (0.2 + 0.2 * unit(rng)), turn = unit(rng);
            const geom::Point c{(at % columns + 0.5) * cell + (unit(rng) - 0.5) * (cell - 2 * r),
                                (at / columns + 0.5) * cell + (unit(rng) - 0.5) * (cell - 2 * r)};
            std::vector<geom::Point> corners;
            for (int k = 0; k < 6; ++k) {
                const double a = (k + turn) * M_PI / 3;
                corners.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
            paths.push_back(polygon(corners, true));
        }
    } else {
        // Cells on a grid, each a nest of 2 to 4 squares, nests in shuffled order.
        const double cell = std::sqrt(page_w * page_h / (count / 3.0));
        const int columns = std::max(1, static_cast<int>(page_w / cell));
        std::uniform_int_distribution<int> depth(2, 4);
        std::vector<std::vector<std::string>> all;
        for (int made = 0, at = 0; made < count; ++at) {
            const double x0 = (at % columns) * cell, y0 = (at / columns) * cell;
            std::vector<std::string> nest;
            const int d = std::min(depth(rng), count - made);
            for (int level = 0; level < d; ++level, ++made) {
                const double inset = cell * (0.05 + 0.1 * level), side = cell - 2 * inset;
                const geom::Point o{x0 + inset, y0 + inset};
                nest.push_back(polygon(
                    {o, {o.x + side, o.y}, {o.x + side, o.y + side}, {o.x, o.y + side}}, true));
            }
            all.push_back(std::move(nest));
        }
        std::shuffle(all.begin(), all.end(), rng);
        for (auto& nest : all)
            for (auto& p : nest)
                paths.push_back(std::move(p));
    }
    std::string text =
        fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}mm\" height=\"{}mm\" "
                    "viewBox=\"0 0 {} {}\">\n",
                    page_w, page_h, page_w, page_h);
    for (const std::string& p : paths)
        text += p;
    text += "</svg>\n";
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

// From the first subpath's start, always the nearest free end of any other: the planner's own
// greedy tour with nothing held back.
double greedy_travel(const std::vector<geom::Path>& subs) {
    const std::size_t n = subs.size();
    if (n == 0)
        return 0;
    std::vector<planning::SubpathEnds> ends;
    for (const geom::Path& sub : subs)
        ends.push_back({*sub.first_point(), *sub.last_point()});
    planning::NestingOrder free;
    free.inners_of.resize(n);
    free.outers_of.resize(n);
    std::optional<geom::Point> at;
    double travel = 0;
    for (const planning::SubpathTour::Step& step : planning::free_nearest_tour(ends, free)) {
        const geom::Point first = step.reversed ? ends[step.id].last : ends[step.id].first;
        if (at)
            travel += std::hypot(first.x - at->x, first.y - at->y);
        at = step.reversed ? ends[step.id].first : ends[step.id].last;
    }
    return travel;
}

bool point_in_polygon(geom::Point p, const std::vector<geom::Point>& polygon) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        if ((polygon[i].y > p.y) != (polygon[j].y > p.y) &&
            p.x < (polygon[j].x - polygon[i].x) * (p.y - polygon[i].y) /
                          (polygon[j].y - polygon[i].y) +
                      polygon[i].x)
            inside = !inside;
    return inside;
}

// The outline as a polygon: eight points along every drawn segment, so curves count too.
std::vector<geom::Point> corners(const geom::Path& sub) {
    std::vector<geom::Point> out;
    for (const geom::Segment& s : sub) {
        if (std::holds_alternative<geom::Close>(s))
            continue;
        if (std::holds_alternative<geom::Move>(s) || std::holds_alternative<geom::Line>(s)) {
            out.push_back(geom::end_point(s));
            continue;
        }
        for (int k = 1; k <= 8; ++k)
            out.push_back(geom::point_at(s, k / 8.0));
    }
    return out;
}

// Closed subpaths cut after a closed subpath whose box holds theirs and whose polygon holds
// every corner of theirs.
long violations(const std::vector<geom::Path>& subs) {
    std::vector<geom::BBox> boxes;
    for (const geom::Path& s : subs)
        boxes.push_back(s.bbox());
    const planning::BoxNestingIndex index(boxes);
    long count = 0;
    std::vector<std::uint32_t> inside;
    for (std::uint32_t outer = 0; outer < subs.size(); ++outer) {
        const geom::Path& o = subs[outer];
        if (o.empty() || !std::holds_alternative<geom::Close>(o[o.size() - 1]))
            continue;
        inside.clear();
        index.boxes_inside(boxes[outer], inside);
        const std::vector<geom::Point> outline = corners(subs[outer]);
        for (const std::uint32_t inner : inside) {
            if (inner <= outer || boxes[inner] == boxes[outer])
                continue;
            bool all = true;
            for (const geom::Point c : corners(subs[inner]))
                all = all && point_in_polygon(c, outline);
            count += all ? 1 : 0;
        }
    }
    return count;
}

double seconds_since(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_PlanFulfillToFirstByte(benchmark::State& state) {
    const auto family = static_cast<Family>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const auto file = write_design(family, count);
    double first_byte = 0, design_mb = 0, peak_mb = 0;
    for (auto _ : state) {
        bench::HeadlessPlotter headless;
        io::register_dxf_loader(*headless.kernel);
        const std::size_t empty = heap_in_use.load();
        headless.console->write("load " + file.string() + "\nplan default\n");
        const std::size_t loaded = heap_in_use.load();
        heap_peak.store(loaded);
        const auto t = Steady::now();
        headless.console->write("plan fulfill\n");
        while (headless.pipe->size() == 0 && seconds_since(t) < 600)
            headless.tick();
        first_byte = seconds_since(t);
        design_mb = static_cast<double>(loaded - empty) / 1e6;
        peak_mb = static_cast<double>(heap_peak.load() - empty) / 1e6;
        state.PauseTiming();
        // The order the job's cut step makes, measured apart from the timed run.
        const geom::Path planned = planning::CutPlanner::optimize_general(headless.store->elems());
        const geom::Path input = planning::CutPlanner::optimize_cut_inside(headless.store->elems());
        const double nn = greedy_travel(input.subpaths());
        const auto per_nn = [&](const geom::Path& p) {
            return nn > 0 ? planning::CutPlanner::length_travel(p) / nn : 0.0;
        };
        state.counters["violations"] = static_cast<double>(violations(planned.subpaths()));
        state.counters["travel_per_nn"] = per_nn(planned);
        state.counters["input_travel_per_nn"] = per_nn(input);
        state.ResumeTiming();
    }
    std::filesystem::remove(file);
    state.SetLabel(family_names[family]);
    state.counters["first_byte_s"] = first_byte;
    state.counters["design_MB"] = design_mb;
    state.counters["peak_MB"] = peak_mb;
    state.counters["peak_per_design"] = design_mb > 0 ? peak_mb / design_mb : 0;
}
// Sizes in paths (subpaths for the curved families, copies for the piles).
void families(benchmark::internal::Benchmark* b) {
    for (const Family f : {open_polylines, closed_parts, nests})
        for (const int n : {1'000, 10'000, 100'000})
            b->Args({f, n});
    for (const Family f : {letters, holed_parts, islands})
        for (const int n : {3'000, 30'000})
            b->Args({f, n});
    for (const int n : {2'000, 4'000, 8'000, 100'000})
        b->Args({coincident_squares, n});
    for (const int n : {1'000, 2'000, 4'000})
        b->Args({concentric_squares, n});
    b->Args({coincident_dxf_lines, 100'000});
    b->Args({use_fan_out, 0});
}
BENCHMARK(BM_PlanFulfillToFirstByte)
    ->Apply(families)
    ->ArgNames({"family", "paths"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
