# Loading generated DXF drawings of LINE entities that join into closed outlines through
# DxfLoader: time per entity at three sizes (joining must stay linear) and peak heap.
vantrel_benchmark(bench_io_dxf SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/io_dxf_bench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/counting_heap.cpp LIBS vantrel_io)
