// A character-counting G-code sender streaming 100,000 lines into the GRBL emulator over
// loopback TCP, every answer read before more is sent than fits the controller's 128-byte
// buffer: the line rate to hold against 50,000 lines/s.
#include "bench/loopback_tcp.h"
#include "bench/quick.h"
#include "devices/laser/grbl_emulator.h"
#include "kernel/device.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/thread_registry.h"

#include <benchmark/benchmark.h>
#include <deque>
#include <fmt/format.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace vantrel;
using namespace vantrel::laser;

void BM_CharacterCountingStream(benchmark::State& state) {
    auto kernel = std::make_shared<Device>();
    register_grbl_emulator(*kernel);
    kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
    kernel->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    auto emulator = kernel->using_as<GrblEmulator>("module", GrblEmulator::registry_name);
    auto server = bench::open_loopback_server(*kernel, emulator);

    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(fmt::format("G1 X{:.3f} Y{:.3f} F600 S0.5\n", (i % 1000) * 0.1,
                                    (i / 1000) * 0.1));
    // The laser takes the spooled jobs as they come: the emulator holds back its answers while
    // the spooler is full, so without a taker the stream would stop at the first few hundred.
    std::atomic<bool> streaming{true};
    std::thread taker([&] {
        while (streaming.load()) {
            spooler_of(*kernel)->clear_queue();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::int64_t streamed = 0;
    for (auto _ : state) {
        int fd = bench::connect_loopback_tcp(server->bound_port());
        std::deque<std::size_t> pending;
        std::size_t in_flight = 0;
        std::string answers;
        auto read_some = [&] {
            char buffer[4096];
            auto n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            answers.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = answers.find('\n')) != std::string::npos) {
                if (answers.starts_with("ok") || answers.starts_with("error")) {
                    in_flight -= pending.front();
                    pending.pop_front();
                }
                answers.erase(0, end + 1);
            }
            return true;
        };
        for (const auto& line : lines) {
            while (in_flight + line.size() > 127)
                if (!read_some())
                    break;
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
            pending.push_back(line.size());
            in_flight += line.size();
        }
        while (!pending.empty() && read_some()) {
        }
        ::close(fd);
        streamed += count;
        state.PauseTiming();
        spooler_of(*kernel)->clear_queue();
        state.ResumeTiming();
    }
    streaming = false;
    taker.join();
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(streamed), benchmark::Counter::kIsRate);
    kernel->close("module", LaserServer::registry_name);
    ThreadRegistry::instance().wait_all();
}
BENCHMARK(BM_CharacterCountingStream)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(vantrel::bench::iterations(3));

} // namespace

BENCHMARK_MAIN();
