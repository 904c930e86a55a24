# A wheel step over a large design in the real window, read off the screen from outside as an X
# client beside the program under a display of its own; the wheel is turned through XTest.
find_package(X11 QUIET)
if(TARGET vantrel_gui_wx AND X11_FOUND AND X11_XTest_FOUND)
    vantrel_window_benchmark(bench_window_wheel window_wheel_bench.cpp X11::Xtst)
endif()
