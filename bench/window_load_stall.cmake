# The longest time the window's thread is held while a large design loads, pinged from outside
# as an X client beside the program under a display of its own.
find_package(X11 QUIET)
if(TARGET vantrel_gui_wx AND X11_FOUND)
    vantrel_benchmark(bench_window_load_stall
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_load_stall_bench.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/x_program.cpp
        LIBS fmt::fmt X11::X11)
    target_compile_definitions(bench_window_load_stall PRIVATE
        VANTREL_PROGRAM="$<TARGET_FILE:vantrel>")
    target_include_directories(bench_window_load_stall PRIVATE ${PROJECT_SOURCE_DIR})
    add_dependencies(bench_window_load_stall vantrel)
endif()
