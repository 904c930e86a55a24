// Element store figures: classification of path elements into five live operations (goal:
// 100k elements under 100 ms, linear in the count), and the vector command stream of one path
// of a million segments in commands/s (the copy of the geometry at the stream's start
// included).
#include "bench/quick.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "planning/operation_stream.h"
#include "planning/plot_objects.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vantrel;
using namespace vantrel::elements;

std::vector<ElementPtr> squares(std::size_t n) {
    std::vector<ElementPtr> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i % 1000) * 20, y = double(i / 1000) * 20;
        geom::Path p;
        p.move_to({x, y}).line_to({x + 10, y}).line_to({x + 10, y + 10}).close();
        auto e = Element::make(std::move(p));
        e->stroke = geom::Color::from_rgb(255, 0, 0);
        out.push_back(std::move(e));
    }
    return out;
}

void BM_Classify(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    auto elements = squares(n);
    auto store = std::make_shared<Elemental>();
    std::vector<OperationPtr> ops;
    for (int i = 0; i < 5; ++i)
        ops.push_back(LaserOperation::make({{"operation", Value("Cut")}}));
    store->add_ops(ops);
    for (auto _ : state) {
        store->classify(elements);
        state.PauseTiming();
        for (auto& op : ops) {
            benchmark::DoNotOptimize(op->children.data());
            op->children.clear();
            op->children.shrink_to_fit();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(n));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Classify)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One path of 1M segments in subpaths of four (a move and three lines), so the stream is a
// jog and a plot per subpath: 500k commands.
void BM_VectorStream(benchmark::State& state) {
    geom::Path p;
    p.reserve(1'000'000);
    for (int i = 0; i < 250'000; ++i) {
        const double x = (i % 500) * 10.0, y = (i / 500) * 10.0;
        p.move_to({x, y}).line_to({x + 5, y}).line_to({x + 5, y + 5}).line_to({x, y + 5});
    }
    auto e = Element::make(std::move(p));
    e->matrix = geom::Matrix::scaling(2, 2);
    auto op = LaserOperation::make({{"operation", Value("Cut")}});
    op->children = {e};
    std::int64_t commands = 0;
    for (auto _ : state) {
        auto stream = planning::operation_commands(*op, true, 0);
        while (auto c = stream.next()) {
            benchmark::DoNotOptimize(c->code);
            ++commands;
        }
    }
    state.SetItemsProcessed(commands);
    state.counters["segments/s"] =
        benchmark::Counter(double(state.iterations()) * 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VectorStream)->Unit(benchmark::kMillisecond);

// A load's commit as the window makes it, into one live operation: classified with the commit,
// from lists the read's thread made ready beforehand (prepared: 1), beside the plain commit
// followed by classify (0). It is one turn of the window's thread under the model lock, the
// result's release at its end included (goal: well under 100 ms, not growing with the design).
void BM_LoadCommit(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool prepared = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto kernel = std::make_shared<Device>(nullptr, 0);
        register_elemental(*kernel);
        auto store = kernel->using_as<Elemental>("module", Elemental::instance_name);
        store->load_default();
        LoadResult read;
        read.elements = squares(n);
        read.pathname = "design.svg";
        std::optional<PreparedDesign> ready;
        if (prepared)
            ready = Elemental::prepare_design(std::move(read), 1);
        state.ResumeTiming();
        if (prepared) {
            benchmark::DoNotOptimize(store->commit_design(std::move(*ready)));
        } else {
            auto loaded = store->commit_design(std::move(read));
            store->classify(loaded.elements);
        }
        state.PauseTiming();
        store.reset();
        kernel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadCommit)
    ->ArgNames({"elements", "prepared"})
    ->ArgsProduct({{50'000, 318'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(5));

} // namespace

BENCHMARK_MAIN();
