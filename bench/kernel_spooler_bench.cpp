// Spooler and interpreter figures: queue operations per second (append then take, with the
// spooler;queue signal going to a counting sink), and interpreter ticks per second on a stream
// of moves, where each tick is one fetch-or-step and one dispatch. The interpreter ticks every
// 10 ms, so a tick's cost is compared against that budget.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"

namespace {

using namespace vantrel;

struct Rig {
    Rig() {
        device.set_signal_sink(
            [this](const std::string&, const std::vector<Value>&) { ++signals; });
        device.register_module("Spooler", class_entry<Spooler>("Spooler"));
        device.register_module("Interpreter", class_entry<Interpreter>("Interpreter"));
        spooler = std::dynamic_pointer_cast<Spooler>(
            device.open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}}));
        interpreter = std::dynamic_pointer_cast<Interpreter>(
            device.open("module", "Interpreter", {}, OpenOptions{"interpreter", {}}));
    }
    Device device;
    std::atomic<long> signals{0};
    std::shared_ptr<Spooler> spooler;
    std::shared_ptr<Interpreter> interpreter;
};

void BM_SpoolerJobThenPop(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        rig.spooler->job(COMMAND_MOVE, 100, 200);
        benchmark::DoNotOptimize(rig.spooler->try_pop());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["jobs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpoolerJobThenPop);

void BM_InterpreterTickOnAMoveStream(benchmark::State& state) {
    Rig rig;
    std::vector<Command> moves;
    for (int i = 0; i < 10000; ++i)
        moves.emplace_back(COMMAND_MOVE, std::vector<Value>{i, i});
    long ticks = 0;
    for (auto _ : state) {
        if (!rig.interpreter->has_current_job() && rig.spooler->empty()) {
            state.PauseTiming();
            rig.spooler->job(std::make_shared<FunctionJob>(
                "moves", [&moves] { return make_stream(moves); }));
            state.ResumeTiming();
        }
        rig.interpreter->process_spool();
        ++ticks;
    }
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterTickOnAMoveStream);

} // namespace

BENCHMARK_MAIN();
