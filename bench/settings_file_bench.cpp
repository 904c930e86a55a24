// Opening the settings file: a real one is a few KB and opens in well under a millisecond.
// The cases double the number of lines at a time up to the size limit; the bytes/s figure
// shows how the parse grows with the file (flat: linear). wx's own parse grows faster than
// the file for many keys in one group and for many groups, which is why the size is bounded.
#include "kernel/store_wx/settings_file_text.h"
#include "kernel/store_wx/wx_config_store.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <fstream>
#include <unistd.h>

namespace vantrel {
namespace {

// A file of `lines` lines in a folder of its own, removed at the end of the case.
class SettingsFileOnDisk {
public:
    SettingsFileOnDisk(std::int64_t lines, bool groups) {
        char pattern[] = "/tmp/vantrel-settings-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::ofstream out(file());
        for (std::int64_t n = 0; n < lines; ++n)
            out << (groups ? fmt::format("[g{}]\n", n) : fmt::format("key{}=value\n", n));
        out.flush();
        bytes_ = static_cast<std::int64_t>(out.tellp());
    }
    ~SettingsFileOnDisk() { std::filesystem::remove_all(folder_); }
    std::filesystem::path file() const { return folder_ / ".Vantrel3"; }
    std::int64_t bytes() const { return bytes_; }

private:
    std::filesystem::path folder_;
    std::int64_t bytes_ = 0;
};

void open_store(benchmark::State& state, bool groups) {
    SettingsFileOnDisk disk(state.range(0), groups);
    for (auto _ : state) {
        // No save at the end: nothing changed.
        WxConfigStore store(disk.file(), [](std::string_view) {});
        benchmark::DoNotOptimize(store.has_group("g0"));
    }
    state.SetBytesProcessed(state.iterations() * disk.bytes());
    state.counters["file_kB"] = static_cast<double>(disk.bytes()) / 1024;
}

void BM_SettingsOpenKeysInOneGroup(benchmark::State& state) {
    open_store(state, false);
}
BENCHMARK(BM_SettingsOpenKeysInOneGroup)
    ->RangeMultiplier(4)
    ->Range(64, 64 << 10)
    ->Unit(benchmark::kMillisecond);

void BM_SettingsOpenGroups(benchmark::State& state) {
    open_store(state, true);
}
BENCHMARK(BM_SettingsOpenGroups)
    ->RangeMultiplier(4)
    ->Range(64, 64 << 10)
    ->Unit(benchmark::kMillisecond);

// The bounded reading alone, before wx: the part this program owns.
void BM_SettingsReadBounded(benchmark::State& state) {
    SettingsFileOnDisk disk(state.range(0), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_settings_file(disk.file(), [](std::string_view) {}));
    state.SetBytesProcessed(state.iterations() * disk.bytes());
}
BENCHMARK(BM_SettingsReadBounded)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 64 << 10)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantrel

BENCHMARK_MAIN();
