vantrel_benchmark(bench_elements
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/elements_bench.cpp
    LIBS vantrel_planning)
