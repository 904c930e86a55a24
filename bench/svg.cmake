# Reading a large generated SVG document: time and peak heap against the file size.
vantrel_benchmark(bench_svg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svg_bench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/counting_heap.cpp ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp LIBS vantrel_svg)
