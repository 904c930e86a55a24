// A channel write reaching three watchers: the path of every controller log line and console
// answer. Also the cost of a trace point while tracing is off, which sits on every job run.
#include "kernel/channels.h"
#include "kernel/trace.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
using namespace vantrel;

void add_counting_watchers(ChannelHub& hub, std::size_t& bytes) {
    for (int i = 0; i < 3; ++i)
        hub.add_watcher("usb",
                        Watcher{WatcherKey{&bytes, std::to_string(i)},
                                [&bytes](std::string_view m) { bytes += m.size(); }, std::nullopt});
}

void BM_ChannelWrite3Watchers(benchmark::State& state) {
    ChannelHub hub;
    std::size_t bytes = 0;
    add_counting_watchers(hub, bytes);
    auto channel = hub.channel_open("usb", static_cast<std::size_t>(state.range(0)));
    const std::string line = "Sending: AK0FFFFF#";
    for (auto _ : state)
        (*channel)(line);
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "buffer 20" : "no buffer");
}
BENCHMARK(BM_ChannelWrite3Watchers)->Arg(0)->Arg(20);

class Quiet : public Object, public Traceable {
public:
    int step(int x) {
        VT_TRACE(*this, "step", x);
        return x + 1;
    }
};

void BM_TracePointOff(benchmark::State& state) {
    Quiet quiet;
    int x = 0;
    for (auto _ : state) {
        x = quiet.step(x);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TracePointOff);

} // namespace

BENCHMARK_MAIN();
