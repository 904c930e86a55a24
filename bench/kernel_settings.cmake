vantrel_benchmark(bench_kernel_settings
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kernel_settings_bench.cpp
    LIBS vantrel_kernel)
