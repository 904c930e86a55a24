# The whole headless job from the load of a 10,000-path design to the last byte handed to the
# port, with the share of each stage.
vantrel_benchmark(bench_plotter_headless_job
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plotter_headless_job_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/headless_plotter.cpp
    LIBS vantrel_plotter vantrel_console vantrel_io vantrel_elements)
