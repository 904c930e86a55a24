vantrel_benchmark(bench_planning
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/planning_bench.cpp
    LIBS vantrel_planning)
