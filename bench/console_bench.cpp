// Console lines per second through write(), as a batch file feeds them: the goal is well over
// 50,000 simple lines/s, so a batch run is never held up by the console. And the element lines
// on a design of 100,000 elements: selecting all and restyling each well under 200 ms.
#include "console/console.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"
#include "kernel/spooler.h"
#include "platform/geom/shapes.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <string>

namespace {
using namespace vantrel;

class BenchDevice : public Device {
public:
    BenchDevice(Device& opener, const OpenArgs& args)
        : BenchDevice(device_args(opener, args)) {}
    explicit BenchDevice(DeviceArgs a)
        : Device(a.root, a.uid, a.config) {}
    void initialize_device(Device&, Channel&) override {
        open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    }
};

struct BenchConsole {
    std::shared_ptr<Kernel> kernel = Kernel::create();
    std::shared_ptr<Device> device;
    std::shared_ptr<console::Console> console;

    BenchConsole() {
        kernel->register_device("bench", class_entry<BenchDevice>("BenchDevice"));
        console::register_console(*kernel);
        OpenArgs args;
        args.keywords.set("uid", std::any(1));
        device = kernel->device_instance_open("bench", "1", std::move(args));
        console = device->using_as<console::Console>("module", "Console");
    }
    ~BenchConsole() { kernel->device_instance_close("1"); }
};

// Lines answered with their echo and one more line, or with the echo only.
void BM_ConsoleBatchLines(benchmark::State& state) {
    BenchConsole bench;
    auto& device = bench.device;
    auto& console = bench.console;
    std::atomic<long> answered{0};
    device->add_watcher("console", Watcher{WatcherKey{&answered, "count"},
                                           [&](std::string_view) { ++answered; }, std::nullopt});
    std::string batch;
    constexpr int lines = 10000;
    for (int i = 0; i < lines; ++i)
        batch += (i % 2 == 0) ? "set bed_width " + std::to_string(200 + i % 100) + "\n"
                              : "nosuchcommand " + std::to_string(i) + "\n";
    for (auto _ : state)
        console->write(batch);
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["answers/line"] =
        static_cast<double>(answered.load()) / static_cast<double>(state.iterations() * lines);
}
BENCHMARK(BM_ConsoleBatchLines)->Unit(benchmark::kMillisecond);

constexpr int design_size = 100000;

// A store of small squares on the bench console's kernel.
std::shared_ptr<elements::Elemental> square_design(BenchConsole& bench) {
    auto store = std::make_shared<elements::Elemental>();
    bench.kernel->set_elements(store);
    std::vector<elements::ElementPtr> squares;
    for (int i = 0; i < design_size; ++i) {
        auto e = elements::Element::make(geom::rect_path(i % 1000 * 20.0, i / 1000 * 20.0, 10, 10));
        e->fill = geom::Color::from_rgb(0, 0, 255);
        squares.push_back(std::move(e));
    }
    store->add_elems(squares);
    return store;
}

// One line on the large design, timed per line; `before` runs untimed ahead of each.
void run_on_design(benchmark::State& state, const std::string& before, const std::string& line) {
    BenchConsole bench;
    auto store = square_design(bench);
    long answers = 0;
    bench.device->add_watcher(
        "console",
        Watcher{WatcherKey{&answers, "count"}, [&](std::string_view) { ++answers; }, std::nullopt});
    for (auto _ : state) {
        state.PauseTiming();
        bench.console->write(before);
        answers = 0;
        state.ResumeTiming();
        bench.console->write(line);
    }
    state.counters["elements"] = static_cast<double>(store->count_elems());
    state.counters["answers"] = static_cast<double>(answers);
}

void BM_SelectAllOf100k(benchmark::State& state) {
    run_on_design(state, "element !\n", "element *\n");
}
BENCHMARK(BM_SelectAllOf100k)->Unit(benchmark::kMillisecond);

void BM_StrokeAllOf100k(benchmark::State& state) {
    run_on_design(state, "element *\n", "stroke #000000\n");
}
BENCHMARK(BM_StrokeAllOf100k)->Unit(benchmark::kMillisecond);

void BM_ListingOf100k(benchmark::State& state) {
    run_on_design(state, "element *\n", "element\n");
}
BENCHMARK(BM_ListingOf100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
