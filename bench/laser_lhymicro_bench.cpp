// The LHYMICRO-GL interpreter writing the letter stream of a path of 10,000 segments (slanted
// lines of about 60 steps, so each is a staircase of unit-step runs) into a pipe that only
// counts. Goal: under 100 ms for the whole job.
#include "devices/laser/lhymicro_interpreter.h"
#include "kernel/device.h"
#include "kernel/module.h"
#include "kernel/pipe.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/thread_registry.h"
#include "planning/plot_objects.h"
#include "platform/geom/path.h"

#include <benchmark/benchmark.h>

#include <any>
#include <random>

namespace {
using namespace vantrel;

// Declaring the span overload of write would hide Pipe's other write overloads, so the using line
// keeps them callable.
class CountingPipe final : public Module, public Pipe {
public:
    using Pipe::write;
    CountingPipe() : Module("pipe") {}
    void write(std::span<const std::uint8_t> bytes) override { count += bytes.size(); }
    std::size_t count = 0;
};

// Does nothing beyond building a Device; the first constructor unpacks the opener's arguments into
// root, uid and config through device_args.
class Idle final : public Device {
public:
    Idle(Device& opener, const OpenArgs& args) : Idle(device_args(opener, args)) {}
    explicit Idle(DeviceArgs a) : Device(a.root, a.uid, a.config) {}
};

void BM_LetterStream10000Segments(benchmark::State& state) {
    auto kernel = std::make_shared<Device>();
    kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
    kernel->register_device("idle", class_entry<Idle>("Idle"));
    OpenArgs device_args;
    device_args.keywords.set("uid", 1);
    auto device = kernel->device_instance_open("idle", "1", std::move(device_args));
    auto pipe = std::make_shared<CountingPipe>();
    OpenArgs args;
    // The any holds a shared_ptr<Pipe> rather than a shared_ptr<CountingPipe>, because any_cast
    // matches the exact stored type only.
    args.keywords.set("pipe", std::any(std::static_pointer_cast<Pipe>(pipe)));
    auto interp = std::dynamic_pointer_cast<laser::LhymicroInterpreter>(device->open_class(
        "module", laser::LhymicroInterpreter::registry_name,
        class_entry<laser::LhymicroInterpreter>(laser::LhymicroInterpreter::registry_name),
        std::move(args), OpenOptions{"interpreter", {}}));

    // The fixed seed gives the same path on every run; each segment moves between -60 and 60 on
    // each axis.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> step(-60.0, 60.0);
    geom::Path path;
    double x = 5000, y = 5000;
    path.move_to({x, y});
    for (int i = 0; i < 10000; ++i) {
        x += step(rng);
        y += step(rng);
        path.line_to({x, y});
    }
    // The path is built once, outside the loop, so only interpreting and writing the letters is
    // timed.
    auto plotted = std::make_shared<planning::PlotPath>(std::move(path));
    for (auto _ : state) {
        // Resetting the count makes the letters counter after the loop show a single job.
        pipe->count = 0;
        interp->plot_path(plotted);
        // Every iteration is a whole job: plot queued, program mode entered, executed, then rapid
        // mode again, so the count includes the mode switches' letters.
        interp->ensure_program_mode();
        interp->execute();
        interp->ensure_rapid_mode();
        benchmark::DoNotOptimize(pipe->count);
    }
    state.counters["letters"] = static_cast<double>(pipe->count);
    // Modules close and the kernel stops before waiting on every registered thread, so none is
    // left running once the benchmark returns.
    for (const auto& name : device->instance_names("module"))
        device->close("module", name);
    kernel->stop();
    ThreadRegistry::instance().wait_all();
}
// Milliseconds put the result on the same scale as the 100 ms goal.
BENCHMARK(BM_LetterStream10000Segments)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
