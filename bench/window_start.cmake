# From the program's start with a design on its command line to the design drawn in the window,
# under a display of its own (the screen read from outside as an X client, as a person sees it).
find_package(X11 QUIET)
if(TARGET vantrel_gui_wx AND X11_FOUND)
    vantrel_benchmark(bench_window_start
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_start_bench.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x_program.cpp
        LIBS fmt::fmt X11::X11)
    target_compile_definitions(bench_window_start PRIVATE VANTREL_PROGRAM="$<TARGET_FILE:vantrel>")
    target_include_directories(bench_window_start PRIVATE ${PROJECT_SOURCE_DIR})
    add_dependencies(bench_window_start vantrel)
endif()
