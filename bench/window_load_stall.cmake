# The longest time the window's thread is held while a large design loads, pinged from outside
# as an X client beside the program under a display of its own.
find_package(X11 QUIET)
if(TARGET vantrel_gui_wx AND X11_FOUND)
    vantrel_window_benchmark(bench_window_load_stall window_load_stall_bench.cpp)
endif()
