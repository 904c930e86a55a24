# Loading a large generated SVG through SVGLoader into the element store: time and peak heap.
vantrel_benchmark(bench_io SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/io_bench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/counting_heap.cpp ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp LIBS vantrel_io)
