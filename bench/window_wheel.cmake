# A wheel step over a large design in the real window, read off the screen from outside as an X
# client beside the program under a display of its own; the wheel is turned through XTest.
find_package(X11 QUIET)
if(TARGET vantrel_gui_wx AND X11_FOUND AND X11_XTest_FOUND)
    vantrel_benchmark(bench_window_wheel
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_wheel_bench.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x_program.cpp
        LIBS fmt::fmt X11::X11 X11::Xtst)
    target_compile_definitions(bench_window_wheel PRIVATE VANTREL_PROGRAM="$<TARGET_FILE:vantrel>")
    target_include_directories(bench_window_wheel PRIVATE ${PROJECT_SOURCE_DIR})
    add_dependencies(bench_window_wheel vantrel)
endif()
