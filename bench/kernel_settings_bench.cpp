// Settings are read on the path of every plotted point: a typed handle read should stay under
// 50 ns. The by-name read and the OrderedMap lookup are the slower paths it replaces.
#include "kernel/base/ordered_map.h"
#include "kernel/memory_store.h"
#include "kernel/preferences.h"

#include <benchmark/benchmark.h>
#include <string>

namespace vantrel {
namespace {

// A device with a realistic number of settings, some of them stored.
Preferences& device() {
    // The store is built once and holds one text entry, "1/bed_width" = "280", beside the declared
    // default of 310 that the "1" preferences give bed_width below.
    static auto store = [] {
        auto s = std::make_shared<MemoryStore>();
        s->write_text("1/bed_width", "280");
        return s;
    }();
    // Static locals start in order on the first call, and prefs keeps the address of kernel, so
    // kernel must be a static that outlives it.
    static Preferences kernel(store);
    static Preferences prefs = [] {
        Preferences p(nullptr, "1", &kernel);
        // 60 numbered int settings plus the three named ones make 63 settings to search past.
        for (int i = 0; i < 60; ++i)
            p.setting(ValueType::Int, "setting_" + std::to_string(i), i);
        p.setting(ValueType::Int, "bed_width", 310);
        p.setting(ValueType::Real, "speed", 20.0);
        // Longer than common small-string buffers, so the text read measures a heap-sized string.
        p.setting(ValueType::Text, "label", "a label longer than the small-string buffer");
        return p;
    }();
    return prefs;
}

void BM_TypedSettingReadInt(benchmark::State& state) {
    // The handle is taken once, outside the loop, so only get() is timed and not the lookup by
    // name.
    auto bed_width = device().setting<int>("bed_width", 310);
    for (auto _ : state)
        benchmark::DoNotOptimize(bed_width.get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedSettingReadInt);

void BM_TypedSettingReadReal(benchmark::State& state) {
    auto speed = device().setting<double>("speed", 20.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(speed.get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedSettingReadReal);

void BM_TypedSettingReadText(benchmark::State& state) {
    auto label = device().setting<std::string>("label", "");
    for (auto _ : state)
        benchmark::DoNotOptimize(label.get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedSettingReadText);

void BM_SettingReadByName(benchmark::State& state) {
    auto& prefs = device();
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.get_attr("bed_width"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingReadByName);

void BM_OrderedMapLookup(benchmark::State& state) {
    // Arg(64), for example, gives 65 entries, with bed_width set last.
    OrderedMap<std::string, Value> map;
    for (int i = 0; i < state.range(0); ++i)
        map.set("setting_" + std::to_string(i), i);
    map.set("bed_width", 280);
    // The key is made once, outside the loop, so only find is timed.
    std::string_view key = "bed_width";
    for (auto _ : state)
        benchmark::DoNotOptimize(map.find(key));
    state.SetItemsProcessed(state.iterations());
}
// The three sizes show how lookup time grows with the number of entries.
BENCHMARK(BM_OrderedMapLookup)->Arg(8)->Arg(64)->Arg(512);

} // namespace
} // namespace vantrel

BENCHMARK_MAIN();
