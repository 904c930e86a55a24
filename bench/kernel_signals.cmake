vantrel_benchmark(bench_kernel_signals
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel_signals_bench.cpp
    LIBS vantrel_kernel)
