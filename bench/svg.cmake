# Reading a large generated SVG document: time and peak heap against the file size.
vantrel_benchmark(bench_svg SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/svg_bench.cpp LIBS vantrel_svg)
