vantrel_benchmark(bench_kernel_spooler
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel_spooler_bench.cpp
    LIBS vantrel_kernel)
