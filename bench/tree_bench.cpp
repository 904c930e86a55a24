// Rebuilding the project tree for 10,000 elements (each shown under "Elements", under its
// operation and under its file) against the 300 ms goal: the first build renders every icon,
// a rebuild finds them in the elements' icon cache. The tree control is a view that only counts,
// so the figure is the model's own work.
#include "bench/counting_heap.h"
#include "bench/quick.h"
#include "gui/tree/root_node.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/path_data.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

using namespace vantrel;

// The heap is counted only in the fill's own untimed run: counting costs every allocation.
const bool tree_bench_heap_uncounted = (bench::heap_counting = false, true);

class CountingView final : public gui::TreeView {
public:
    void clear() override { items = 0; }
    gui::TreeItem add_root(const std::string&) override { return next(); }
    gui::TreeItem append(gui::TreeItem, const std::string&) override { return next(); }
    void set_text(gui::TreeItem, const std::string&) override {}
    void set_text_colour(gui::TreeItem, std::optional<gui::TreeColour>) override {}
    void set_background(gui::TreeItem, std::optional<gui::TreeColour>) override {}
    void set_icon(gui::TreeItem, const gui::TreeIcon&) override {}
    void select(gui::TreeItem, bool) override {}
    void expand_all() override {}
    std::vector<gui::TreeItem> selection() const override { return {}; }
    std::uintptr_t items = 0;

private:
    gui::TreeItem next() { return reinterpret_cast<gui::TreeItem>(++items); }
};

class NoHost final : public gui::TreeHost {
public:
    void request_rebuild() override {}
    void request_redraw() override {}
    void open_window(const std::string&, const Value&) override {}
};

struct Design {
    explicit Design(int count = 10'000) {
        elements::register_elemental(*kernel);
        store = kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
        store->clear_operations();
        std::vector<elements::ElementPtr> list;
        for (int i = 0; i < count; ++i) {
            auto e = elements::Element::make(geom::parse_path(
                fmt::format("M{},{} l300,0 l-150,260 z", (i % 100) * 400, (i / 100) * 400)));
            e->stroke = geom::Color::from_rgb(255, 0, 0);
            list.push_back(e);
        }
        // Loaded from a file, so that each element is also under its file.
        elements::LoadResult loaded;
        loaded.elements = list;
        loaded.pathname = "design.svg";
        store->commit_design(std::move(loaded));
        store->classify(list);
    }
    std::shared_ptr<Device> kernel = std::make_shared<Device>(nullptr, 0);
    std::shared_ptr<elements::Elemental> store;
};

void forget_icons(elements::Elemental& store) {
    for (const auto& e : store.elems())
        e->deco.icon.reset();
}

void BM_TreeFirstBuild(benchmark::State& state) {
    Design design;
    CountingView view;
    NoHost host;
    gui::RootNode tree(view, *design.store, host);
    for (auto _ : state) {
        state.PauseTiming();
        forget_icons(*design.store);
        state.ResumeTiming();
        tree.rebuild_tree(true);
    }
    state.counters["items"] = static_cast<double>(view.items);
}
BENCHMARK(BM_TreeFirstBuild)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(3));

void BM_TreeRebuild(benchmark::State& state) {
    Design design;
    CountingView view;
    NoHost host;
    gui::RootNode tree(view, *design.store, host);
    tree.rebuild_tree(true);
    for (auto _ : state)
        tree.rebuild_tree(state.range(0) != 0);
    state.counters["items"] = static_cast<double>(view.items);
}
BENCHMARK(BM_TreeRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The tree's start after a large load, the one step that runs before the fill's slices: the
// window's thread is held for its whole length (goal: well under 100 ms, and not growing with
// the design). The tree starts from the empty design the window opened with, as after a start
// with a design on the command line.
void BM_TreeStart(benchmark::State& state) {
    Design design(static_cast<int>(state.range(0)));
    CountingView view;
    NoHost host;
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<gui::RootNode>(view, *design.store, host);
        state.ResumeTiming();
        // What the panel does: a tree that shows the store is only refreshed.
        if (!tree->refresh_if_current(true))
            tree->start_rebuild(true);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeStart)
    ->ArgName("elements")
    ->Arg(50'000)
    ->Arg(318'000)
    ->Unit(benchmark::kMillisecond);

// The whole fill after a large load, in the panel's steps of 64, into a tree made for it: the
// time its slices take on the window's thread all told, and the heap the nodes and their
// lookup hold once it is whole (counted in a run of its own, outside the timed ones).
void BM_TreeFill(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Design design(count);
    CountingView view;
    NoHost host;
    const auto fill = [&](gui::RootNode& tree) {
        tree.start_rebuild(false);
        while (!tree.continue_rebuild(64)) {
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<gui::RootNode>(view, *design.store, host);
        state.ResumeTiming();
        fill(*tree);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    const std::size_t before = vantrel::bench::heap_in_use;
    vantrel::bench::heap_counting = true;
    auto tree = std::make_unique<gui::RootNode>(view, *design.store, host);
    fill(*tree);
    const std::size_t held = vantrel::bench::heap_in_use - before;
    vantrel::bench::heap_counting = false;
    state.counters["nodes"] = static_cast<double>(tree->node_count());
    state.counters["heap_MB"] = static_cast<double>(held) / 1e6;
    state.counters["bytes_per_element"] = static_cast<double>(held) / count;
}
BENCHMARK(BM_TreeFill)
    ->ArgName("elements")
    ->Arg(50'000)
    ->Arg(500'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(3));

} // namespace

BENCHMARK_MAIN();
