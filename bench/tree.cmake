# Rebuilding the project tree's model for a large design (the control left out).
vantrel_benchmark(bench_tree SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tree_bench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/counting_heap.cpp LIBS vantrel_tree)
