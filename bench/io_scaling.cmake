# Loading a DXF spline of n and 2n control points and a PLT file of n and 2n pen moves: the
# time must grow linearly (ratio at 2n over n at most 2.3).
vantrel_benchmark(bench_io_scaling SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/io_scaling_bench.cpp
    LIBS vantrel_io)
