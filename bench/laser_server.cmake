vantrel_benchmark(bench_laser_server
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/laser_server_bench.cpp
    LIBS vantrel_laser)
