// Signal throughput: producers signal at any rate and the hub coalesces; a pass then delivers
// one message per code. Figures: signals/s taken by the queue, messages/s delivered by a pass.
#include "kernel/signaler.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace vantrel {
namespace {

std::vector<std::string> codes(int n) {
    std::vector<std::string> result;
    for (int i = 0; i < n; ++i)
        result.push_back("1;interpreter;position" + std::to_string(i));
    return result;
}

// One code signalled over and over between passes (a controller reporting its buffer).
void BM_SignalCoalescedOneCode(benchmark::State& state) {
    auto hub = std::make_shared<Signaler>();
    std::int64_t n = 0;
    for (auto _ : state)
        hub->signal("pipe;buffer", {++n});
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("signals");
}
BENCHMARK(BM_SignalCoalescedOneCode);

// Signals spread over `codes` codes with one listener each, then one delivery pass: items are
// the signals taken, the counter the messages delivered.
void BM_SignalsThroughAPass(benchmark::State& state) {
    const int signals = static_cast<int>(state.range(0));
    const auto all = codes(static_cast<int>(state.range(1)));
    auto hub = std::make_shared<Signaler>();
    std::int64_t delivered = 0;
    for (const auto& code : all)
        hub->listen(
            code, {{&delivered, code}, code, [&delivered](const SignalArgs&) { ++delivered; }, {}});
    hub->process_queue();
    for (auto _ : state) {
        for (int i = 0; i < signals; ++i)
            hub->signal(all[static_cast<std::size_t>(i) % all.size()], {i, 2.5});
        hub->process_queue();
    }
    state.SetItemsProcessed(state.iterations() * signals);
    state.counters["delivered/s"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignalsThroughAPass)->Args({1000, 10})->Args({1000, 1000})->Args({100, 100});

} // namespace
} // namespace vantrel

BENCHMARK_MAIN();
