#pragma once
// Heap accounting for benchmarks that report memory: linking counting_heap.cpp replaces the
// global operator new and delete, so every allocation is counted with its size.
#include <atomic>
#include <cstddef>

namespace vantrel::bench {

extern std::atomic<std::size_t> heap_in_use;
extern std::atomic<std::size_t> heap_peak;
extern std::atomic<std::size_t> allocation_count;

// The counted allocation functions, also for libraries with their own hooks (the XML parser).
void* counted_allocate(std::size_t size);
void counted_free(void* p);

} // namespace vantrel::bench
