# The program's start-up floor: an empty headless run of the built program, its time, peak
# memory and the shared libraries it loads; beside it, a design's headless run to its first
# byte on a pty.
if(TARGET vantrel)
    vantrel_benchmark(bench_program_start
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/program_start_bench.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/large_svg.cpp LIBS fmt::fmt)
    target_include_directories(bench_program_start PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(bench_program_start PRIVATE
        VANTREL_PROGRAM="$<TARGET_FILE:vantrel>")
    add_dependencies(bench_program_start vantrel)
endif()
