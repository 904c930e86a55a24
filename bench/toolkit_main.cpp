// The entry of the benchmarks that draw on the toolkit's picture canvas, which needs the toolkit
// initialised, not a display.
#include <benchmark/benchmark.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    wxInitializer toolkit(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
