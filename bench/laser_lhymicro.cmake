# The LHYMICRO-GL interpreter's letter stream for a job of 10,000 segments (goal: under 100 ms).
vantrel_benchmark(bench_laser_lhymicro SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/laser_lhymicro_bench.cpp
    LIBS vantrel_laser)
