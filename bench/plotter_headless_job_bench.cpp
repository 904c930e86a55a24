// The whole headless job on a 10,000-path design, from the load of the file to the last byte
// handed to the port, with the share of each stage: load (console `load`), plan (`plan
// default`, `plan start`), stream (the operations' command streams alone), interpreter (the
// device's ticks less the streams they pull), controller and port (the bytes through the real
// controller into a port that takes them at once). The line itself is not part of it: at
// 9600 baud its time dwarfs everything here (see bench_plotter_line_rate).
#include "bench/headless_plotter.h"
#include "bench/large_svg.h"
#include "devices/link/testing/serial_fake_backend.h"
#include "devices/plotter/plotter_controller.h"
#include "planning/operation_stream.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {
using namespace vantrel;
using Steady = std::chrono::steady_clock;

double seconds_since(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_HeadlessJob(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const auto file = bench::generate_large_svg("vantrel_bench_headless_job.svg", paths);
    double load = 0, plan = 0, stream = 0, ticks = 0, controller_s = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bench::HeadlessPlotter headless;
        auto& console = headless.console;
        auto& store = headless.store;

        auto t = Steady::now();
        console->write("load " + file.string() + "\n");
        load += seconds_since(t);
        t = Steady::now();
        console->write("plan default\nplan start\n");
        plan += seconds_since(t);

        t = Steady::now();
        std::size_t commands = 0;
        for (const auto& operation : store->ops()) {
            auto s = planning::operation_commands(*operation, true, 0, store->get_bounds());
            while (s.next())
                ++commands;
        }
        stream += seconds_since(t);
        benchmark::DoNotOptimize(commands);

        t = Steady::now();
        headless.run_dry();
        ticks += seconds_since(t);

        link::testing::FakeSerialBackend backend;
        auto controller = std::make_shared<plotter::PlotterController>(
            plotter::ControllerOptions{&backend, 5, {}});
        auto owner = std::make_shared<Device>(nullptr, 9, nullptr);
        owner->set_attr("write_timeout", Value(30.0));
        owner->open_class("module", "LhystudioController",
                          ClassEntry{"LhystudioController",
                                     [controller](Device&, const OpenArgs&) { return controller; },
                                     {},
                                     {}},
                          {}, OpenOptions{"pipe", {}});
        controller->use_port("/dev/fake-plotter");
        t = Steady::now();
        {
            std::lock_guard lock(headless.pipe->mutex);
            bytes = headless.pipe->kept.size();
            controller->write(headless.pipe->kept);
        }
        while (controller->length() > 0 && seconds_since(t) < 120)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        controller_s += seconds_since(t);
        controller->stop();
        owner->close("module", "pipe");
    }
    std::filesystem::remove(file);
    const double n = static_cast<double>(state.iterations());
    const double interpreter_s = std::max(0.0, ticks - stream);
    const double total = load + plan + ticks + controller_s;
    state.counters["hpgl_KB"] = static_cast<double>(bytes) / 1e3;
    state.counters["total_s"] = total / n;
    state.counters["load_share"] = load / total;
    state.counters["plan_share"] = plan / total;
    state.counters["stream_share"] = stream / total;
    state.counters["interpreter_share"] = interpreter_s / total;
    state.counters["controller_port_share"] = controller_s / total;
}
BENCHMARK(BM_HeadlessJob)->Arg(10'000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
