vantrel_benchmark(bench_kernel_channels
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel_channels_bench.cpp
    LIBS vantrel_kernel)
