#pragma once
// `scripts/bench --quick` sets VANTREL_BENCH_QUICK: every case then runs once, a smoke run
// that shows each program gets to its end. Cases that fix their own iteration count ask here.
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace vantrel::bench {

inline bool quick_run() {
    const char* value = std::getenv("VANTREL_BENCH_QUICK");
    return value && *value && *value != '0';
}

// count iterations, or one in a quick run.
inline benchmark::IterationCount iterations(benchmark::IterationCount count) {
    return quick_run() ? 1 : count;
}

} // namespace vantrel::bench
