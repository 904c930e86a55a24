#pragma once
// The memory a load may build: the elements a loader makes and their geometry, counted in
// bytes from the file's own figures (points, segments, pixels, characters) as the loader reads
// them, so that a file whose design would not fit is refused with a message long before the
// machine's memory runs out, whatever the file's size on disk. The figures are estimates of
// what the objects hold, not the allocator's exact bytes.
#include "kernel/device_setting.h"
#include "kernel/elements/element.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vantrel::elements {

// About 600,000 small paths: the least any load may build, whatever the machine or the file.
inline constexpr std::size_t least_load_budget_bytes = std::size_t{512} << 20;
// Beyond the least, a load may build this many times its file's size: a drawing of a
// building opens, while a small file that grows without bound (blocks inserted in blocks,
// copies of copies) is refused as early as ever.
inline constexpr std::size_t load_budget_per_file_byte = 64;

// Half the machine's physical memory, at least the least budget, in MB.
std::int64_t machine_load_memory_limit_mb();

// What one load of a file of file_bytes may build with the setting at limit_mb, and the words
// the refusal adds after "the most one load may build" to say where the figure came from.
struct LoadBudgetLimit {
    std::size_t bytes;
    std::string source;
};
LoadBudgetLimit load_budget_for(std::uintmax_t file_bytes, std::int64_t limit_mb);

// What a path element of that many segments holds, about.
std::size_t estimated_path_bytes(std::size_t segments);
// What an element holds, about: itself, its path's segments, its text, its picture's pixels.
std::size_t estimated_bytes(const Element& element);

// A load that would build more than its budget; the store names the file. source: as in
// LoadBudgetLimit (empty for a budget its caller chose).
class BudgetExceeded : public std::runtime_error {
public:
    explicit BudgetExceeded(std::size_t limit_bytes, const std::string& source = {});
};

// One load's count; not shared between threads.
class LoadBudget {
public:
    explicit LoadBudget(std::size_t limit_bytes, std::string source = {})
        : limit_(limit_bytes)
        , source_(std::move(source)) {}
    // Counts bytes more; throws BudgetExceeded once the count passes the limit.
    void charge(std::size_t bytes) {
        used_ += bytes;
        if (used_ > limit_)
            throw BudgetExceeded(limit_, source_);
    }
    std::size_t used() const { return used_; }
    std::size_t limit() const { return limit_; }

private:
    std::size_t limit_;
    std::string source_;
    std::size_t used_ = 0;
};

} // namespace vantrel::elements

namespace vantrel::settings {
// The most one load may build, in MB; by default half the machine's memory.
inline const DeviceSetting<std::int64_t> load_memory_limit{
    "load_memory_limit", elements::machine_load_memory_limit_mb()};
} // namespace vantrel::settings
