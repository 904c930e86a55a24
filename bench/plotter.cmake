vantrel_benchmark(bench_plotter
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plotter_bench.cpp
    LIBS vantrel_link)
