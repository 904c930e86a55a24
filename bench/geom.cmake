vantrel_benchmark(bench_geom
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geom_bench.cpp
    LIBS vantrel_geom)
