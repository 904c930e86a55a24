vantrel_benchmark(bench_planning_raster_scripts
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/planning_raster_scripts_bench.cpp
    LIBS vantrel_planning)
