// Console lines per second through write(), as a batch file feeds them: the goal is well over
// 50,000 simple lines/s, so a batch run is never held up by the console.
#include "console/console.h"
#include "kernel/kernel.h"
#include "kernel/spooler.h"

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

// Lines answered with their echo and one more line, or with the echo only.
void BM_ConsoleBatchLines(benchmark::State& state) {
    auto kernel = Kernel::create();
    kernel->register_device("bench", class_entry<BenchDevice>("BenchDevice"));
    console::register_console(*kernel);
    OpenArgs args;
    args.keywords.set("uid", std::any(1));
    auto device = kernel->device_instance_open("bench", "1", std::move(args));
    std::atomic<long> answered{0};
    device->add_watcher("console", Watcher{WatcherKey{&answered, "count"},
                                           [&](std::string_view) { ++answered; }, std::nullopt});
    auto console = device->using_as<console::Console>("module", "Console");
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
    kernel->device_instance_close("1");
}
BENCHMARK(BM_ConsoleBatchLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
