// Frames 30-byte packets (zero byte, packet, CRC-8/MAXIM) as the laser controller writes them,
// and reports the packet bytes per second beside the CH341's USB 1.1 full-speed bulk rate
// (12 Mbit/s, 1.5 MB/s at the very most). Goal: at least 100 times that rate.
#include "devices/laser/ch341_packet.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double usb_full_speed_bytes_per_s = 12e6 / 8;

void BM_FramePackets(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<std::string> packets(1024, std::string(vantrel::laser::packet_size, 'F'));
    for (auto& p : packets)
        for (auto& c : p)
            c = static_cast<char>('A' + rng() % 26);
    std::size_t i = 0;
    for (auto _ : state) {
        auto frame = vantrel::laser::frame_packet(packets[i++ % packets.size()]);
        benchmark::DoNotOptimize(frame);
    }
    const double bytes = double(state.iterations()) * vantrel::laser::packet_size;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["times_usb_rate"] = benchmark::Counter(
        bytes / usb_full_speed_bytes_per_s, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramePackets);

} // namespace

BENCHMARK_MAIN();
