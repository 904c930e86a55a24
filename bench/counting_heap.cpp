#include "bench/counting_heap.h"

#include <cstdlib>
#include <new>

namespace vantrel::bench {

// g++ cannot see that every block below comes from counted_allocate.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Heap accounting: every allocation carries its size in a header, so the bytes in use and
// their peak are known exactly (the XML parser is routed through the same functions).
std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};
std::atomic<std::size_t> allocation_count{0};
std::atomic<bool> heap_counting{true};
namespace {
// The block's counted size, 0 when it was allocated while counting was off.
constexpr std::size_t header = alignof(std::max_align_t);

} // namespace

void* counted_allocate(std::size_t size) {
    void* block = std::malloc(size + header);
    if (!block)
        return nullptr;
    if (!heap_counting.load(std::memory_order_relaxed)) {
        *static_cast<std::size_t*>(block) = 0;
        return static_cast<char*>(block) + header;
    }
    *static_cast<std::size_t*>(block) = size;
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    const std::size_t now = heap_in_use.fetch_add(size) + size;
    std::size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + header;
}

void counted_free(void* p) {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - header;
    if (const std::size_t size = *static_cast<std::size_t*>(block))
        heap_in_use.fetch_sub(size);
    std::free(block);
}

} // namespace vantrel::bench

using vantrel::bench::counted_allocate;
using vantrel::bench::counted_free;

void* operator new(std::size_t size) {
    if (void* p = counted_allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}
