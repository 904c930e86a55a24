vantrel_benchmark(bench_plotter_line_rate
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plotter_line_rate_bench.cpp
    LIBS vantrel_plotter)
