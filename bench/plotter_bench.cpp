// Serial adapter throughput over a socat pty pair with a far end that reads as fast as it
// can: the adapter must never be what limits a plotter line (9600 baud 8N1 = 960 B/s,
// 115200 baud = 11,520 B/s). Bytes are counted as delivered once the far end has read them.
#include "devices/link/serial_link.h"
#include "devices/link/testing/serial_socat_pair.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using vantrel::link::SerialLink;
using vantrel::link::testing::SocatPtyPair;

constexpr double kLineRate9600 = 960.0;
constexpr double kLineRate115200 = 11'520.0;

class FastReader {
public:
    explicit FastReader(int fd)
        : thread_([this, fd] { run(fd); }) {}
    ~FastReader() {
        stop_ = true;
        thread_.join();
    }
    std::size_t received() const { return received_.load(std::memory_order_acquire); }

private:
    void run(int fd) {
        char buffer[65536];
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                received_.fetch_add(static_cast<std::size_t>(n), std::memory_order_release);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> received_{0};
    std::thread thread_;
};

// One iteration sends 64 KiB in chunks of state.range(0) bytes (30 is the controller's chunk)
// and waits until the far end has all of it.
void BM_SendThroughPty(benchmark::State& state) {
    SocatPtyPair pair;
    if (!pair.ok()) {
        state.SkipWithError("socat is not installed");
        return;
    }
    SerialLink serial(pair.host());
    if (!serial.is_open()) {
        state.SkipWithError("the pty did not open");
        return;
    }
    FastReader reader(pair.plotter_fd());
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    const std::string job(64 * 1024, 'F');
    std::size_t expected = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::size_t at = 0; at < job.size(); at += chunk)
            if (!serial.send(std::string_view(job).substr(at, chunk))) {
                state.SkipWithError("send failed");
                return;
            }
        expected += job.size();
        while (reader.received() < expected)
            std::this_thread::yield();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double bytes_per_second = static_cast<double>(expected) / seconds;
    state.SetBytesProcessed(static_cast<int64_t>(expected));
    // How many times the line's own rate the adapter delivers.
    state.counters["times_9600_baud"] = bytes_per_second / kLineRate9600;
    state.counters["times_115200_baud"] = bytes_per_second / kLineRate115200;
}
BENCHMARK(BM_SendThroughPty)->Arg(30)->Arg(4096)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
