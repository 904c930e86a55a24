// The hot loops (parsing into a reused path, flattening into reused storage, bounds, lengths,
// transforms in place) allocate nothing per segment once their storage has grown, but for each
// arc made its form, which an arc keeps apart so that every other segment stays small. Counted by
// replacing the global operator new in this test binary (not under AddressSanitizer, which
// owns the allocator there).
#include "platform/geom/flatten.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Not inlined: seen inside a delete expression, free() on what operator new returned reads to
// g++ as a mismatched pair, though this operator new took it from malloc().
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace vantrel::geom {
namespace {

#if !defined(__SANITIZE_ADDRESS__)
TEST(Allocation, HotLoopsReuseTheirStorage) {
    const std::string d = "M0 0C10 0 20 10 20 20S30 40 40 40A25 25 0 1 1 90 40Q100 0 120 20"
                          "T150 30L160 50H170V60ZM5 5l1 1";
    Path path;
    ASSERT_TRUE(parse_path_data(d, path));
    Polylines lines;
    flatten(path, 0.01, lines);
    const Matrix m{1, 0.5, -0.3, -2, 7, 9};

    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) {
        path.clear();
        ASSERT_TRUE(parse_path_data(d, path));
        flatten(path, 0.01, lines);
        BBox b = path.bbox();
        BBox t = path.bbox(m);
        double len = path.length(0.01, 2);
        path.transform(m);
        EXPECT_FALSE(b.empty() || t.empty() || len <= 0);
    }
    // The one arc's form, made three times a turn: parsed, mapped for the box, mapped in place.
    EXPECT_EQ(allocations.load() - before, 100 * 3);
}
#else
TEST(Allocation, SkippedUnderAddressSanitizer) {
    GTEST_SKIP();
}
#endif

} // namespace
} // namespace vantrel::geom
