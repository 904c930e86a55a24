vantrel_benchmark(bench_image
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_bench.cpp
    LIBS vantrel_image)
