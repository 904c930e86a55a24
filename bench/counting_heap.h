#pragma once
// Heap accounting for benchmarks that report memory: linking counting_heap.cpp replaces the
// global operator new and delete, so every allocation is counted with its size.
#include <atomic>
#include <cstddef>

namespace vantrel::bench {

extern std::atomic<std::size_t> heap_in_use;
extern std::atomic<std::size_t> heap_peak;
extern std::atomic<std::size_t> allocation_count;
// While false, allocations are not counted (their later release is not either): the counting
// costs a few atomic operations per allocation, which a benchmark timing a workload of many
// small allocations keeps out of its timed runs and measures the heap in a run of its own.
extern std::atomic<bool> heap_counting;

// The counted allocation functions, also for libraries with their own hooks (the XML parser).
void* counted_allocate(std::size_t size);
void counted_free(void* p);

} // namespace vantrel::bench
