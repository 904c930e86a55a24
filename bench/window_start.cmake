# From the program's start with a design on its command line to the design drawn in the window,
# under a display of its own (the screen read from outside as an X client, as a person sees it).
find_package(X11 QUIET)
if(TARGET vantrel_gui_wx AND X11_FOUND)
    vantrel_window_benchmark(bench_window_start window_start_bench.cpp)
endif()
