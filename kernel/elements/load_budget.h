#pragma once
// The memory a load may build: the elements a loader makes and their geometry, counted in
// bytes from the file's own figures (points, segments, pixels, characters) as the loader reads
// them, so that a file whose design would not fit is refused with a message long before the
// machine's memory runs out, whatever the file's size on disk. The figures are estimates of
// what the objects hold, not the allocator's exact bytes.
#include "kernel/elements/element.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vantrel::elements {

// About 600,000 small paths: more than any drawing a cutter takes in one job, and well within
// a desktop's memory together with what the window builds for each element.
inline constexpr std::size_t default_load_budget_bytes = std::size_t{512} << 20;

// What a path element of that many segments holds, about.
std::size_t estimated_path_bytes(std::size_t segments);
// What an element holds, about: itself, its path's segments, its text, its picture's pixels.
std::size_t estimated_bytes(const Element& element);

// A load that would build more than its budget; the store names the file.
class BudgetExceeded : public std::runtime_error {
public:
    explicit BudgetExceeded(std::size_t limit_bytes);
};

// One load's count; not shared between threads.
class LoadBudget {
public:
    explicit LoadBudget(std::size_t limit_bytes)
        : limit_(limit_bytes) {}
    // Counts bytes more; throws BudgetExceeded once the count passes the limit.
    void charge(std::size_t bytes) {
        used_ += bytes;
        if (used_ > limit_)
            throw BudgetExceeded(limit_);
    }
    std::size_t used() const { return used_; }
    std::size_t limit() const { return limit_; }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

} // namespace vantrel::elements
