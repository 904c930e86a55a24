// The plotter controller against a far end that reads at the plotter line's own rate (9600
// baud 8N1 = 960 B/s, 115200 baud = 11,520 B/s), through a socat pty pair: what share of the
// line rate reaches the plotter, and whether every byte does. A job ends when the controller's
// stop() returns, as it does when the program ends; the goal is at least 0.95 of the line rate
// with nothing lost. The system's buffers make a short job look faster than the line, so each
// job lasts several seconds of line time.
#include "devices/link/testing/serial_socat_pair.h"
#include "devices/plotter/plotter_controller.h"
#include "kernel/device.h"
#include "kernel/thread_registry.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace vantrel;
using vantrel::link::testing::SocatPtyPair;

// Reads no faster than `rate` bytes per second, in the slices a plotter's UART would take.
class PacedReader {
public:
    PacedReader(int fd, double rate)
        : thread_([this, fd, rate] { run(fd, rate); }) {}
    ~PacedReader() {
        stop_ = true;
        thread_.join();
    }
    std::size_t received() const { return received_.load(); }

private:
    void run(int fd, double rate) {
        char buffer[4096];
        const auto start = std::chrono::steady_clock::now();
        while (!stop_) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const auto allowed = static_cast<std::size_t>(elapsed * rate);
            const std::size_t got = received_.load();
            if (allowed > got) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0) {
                    const std::size_t want = std::min(sizeof buffer, allowed - got);
                    const ssize_t n = ::read(fd, buffer, want);
                    if (n > 0)
                        received_.fetch_add(static_cast<std::size_t>(n));
                }
                continue;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> received_{0};
    std::thread thread_;
};

// range(0): the reader's bytes per second; range(1): the job's size in bytes.
void BM_ControllerAtLineRate(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        SocatPtyPair pair;
        if (!pair.ok()) {
            state.SkipWithError("socat is not installed");
            return;
        }
        auto kernel = std::make_shared<Device>();
        kernel->register_module("LhystudioController",
                                class_entry<plotter::PlotterController>("LhystudioController"));
        auto controller = std::dynamic_pointer_cast<plotter::PlotterController>(
            kernel->open("module", "LhystudioController", {}, OpenOptions{"pipe", {}}));
        controller->use_port(pair.host());
        PacedReader reader(pair.plotter_fd(), rate);
        // Lines of plotter text, as the interpreter writes them.
        std::string job;
        while (job.size() < size)
            job += "PD1234,5678,1240,5690,1250,5702;";
        job.resize(size);
        const auto started = std::chrono::steady_clock::now();
        controller->write(job);
        controller->stop();
        while (reader.received() < size &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(600))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(seconds);
        state.counters["line_ratio"] = static_cast<double>(reader.received()) / seconds / rate;
        // 1 when every byte of the job arrived (the quit sequence's padding comes on top).
        state.counters["all_delivered"] = reader.received() >= size ? 1 : 0;
        state.counters["failures"] = static_cast<double>(controller->failures());
        kernel->close("module", "pipe");
        ThreadRegistry::instance().wait_all();
    }
}
BENCHMARK(BM_ControllerAtLineRate)
    ->Args({960, 8 * 1024})
    ->Args({11'520, 96 * 1024})
    // A large drawing's worth of plotter text (447 KB) on the fast line.
    ->Args({11'520, 447 * 1024})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
