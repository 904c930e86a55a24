# From `plan fulfill` to the first byte on generated families of large designs (straight lines,
# curved artwork, piles of equal and nested shapes), with the heap's peak against the loaded
# design and the cut order's violations and travel.
vantrel_benchmark(bench_plotter_first_byte
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plotter_first_byte_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/artwork_designs.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/headless_plotter.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/counting_heap.cpp
    LIBS vantrel_plotter vantrel_console vantrel_io vantrel_elements)
