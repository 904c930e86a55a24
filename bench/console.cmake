vantrel_benchmark(bench_console
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/console_bench.cpp
    LIBS vantrel_console vantrel_elements)
