vantrel_benchmark(bench_laser_grbl
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/laser_grbl_bench.cpp
    LIBS vantrel_laser)
