vantrel_benchmark(bench_planning_curve
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/planning_curve_bench.cpp
    LIBS vantrel_planning)
