# One frame of a large generated design drawn by the element renderer on the headless canvas.
vantrel_benchmark(bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp LIBS vantrel_render vantrel_io)
