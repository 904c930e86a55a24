# From the program's start with a design on its command line to the design drawn in the window,
# under a display of its own (screenshots polled from outside, as a person sees it).
if(TARGET vantrel_gui_wx)
    vantrel_benchmark(bench_window_start SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_start_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp LIBS fmt::fmt)
    target_compile_definitions(bench_window_start PRIVATE
        VANTREL_PROGRAM="$<TARGET_FILE:vantrel>"
        VANTREL_WINDOW_START_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/window_start.sh")
    target_include_directories(bench_window_start PRIVATE ${PROJECT_SOURCE_DIR})
    add_dependencies(bench_window_start vantrel)
endif()
