vantrel_benchmark(bench_planning_planner
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/planning_planner_bench.cpp
    LIBS vantrel_planning)
