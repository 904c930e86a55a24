/*
 * Sets how much memory one load may build and estimates what each loaded element adds toward that
 * budget. The machine limit is half of physical memory in MB, never less than the least budget.
 * load_budget_for picks the smaller of the configured limit and a multiple of the file's size, and
 * returns a label saying which one bounded it. BudgetExceeded's message names the limit and that
 * label.
 */
#include "kernel/elements/load_budget.h"

#include <algorithm>
#include <fmt/format.h>
#include <unistd.h>

namespace vantrel::elements {
namespace {

// The shared block of make_shared and the element's own value layer come with every element.
constexpr std::size_t element_overhead = sizeof(Element) + 64;

// Budgets are whole megabytes but for tests' small ones.
std::string shown(std::size_t bytes) {
    // Truncated, not rounded: 3 MiB plus one byte shows "3 MB", and 512 KiB shows "512 KB".
    return bytes >= (std::size_t{1} << 20) ? fmt::format("{} MB", bytes >> 20)
                                           : fmt::format("{} KB", bytes >> 10);
}

} // namespace

std::int64_t machine_load_memory_limit_mb() {
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    const std::int64_t least = static_cast<std::int64_t>(least_load_budget_bytes >> 20);
    // sysconf gives -1 when it cannot tell, so the least budget is used instead.
    if (pages <= 0 || page_size <= 0)
        return least;
    // Shifting right by 21 divides by 2 MiB, giving half of memory in MB: 16 GiB gives 8192.
    const auto half_mb = static_cast<std::int64_t>(
        (static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(page_size)) >> 21);
    return std::max(least, half_mb);
}

LoadBudgetLimit load_budget_for(std::uintmax_t file_bytes, std::int64_t limit_mb) {
    // A setting of 0 or below still allows 1 MB.
    const std::uintmax_t by_setting =
        static_cast<std::uintmax_t>(std::max<std::int64_t>(limit_mb, 1)) << 20;
    const std::uintmax_t by_file =
        std::max<std::uintmax_t>(least_load_budget_bytes, file_bytes * load_budget_per_file_byte);
    // On a tie the setting is named as the bound.
    if (by_setting <= by_file)
        return {static_cast<std::size_t>(by_setting), " (setting `load_memory_limit`)"};
    return {static_cast<std::size_t>(by_file),
            fmt::format(" from a file of {}", shown(file_bytes))};
}

// One element's overhead plus one Segment per segment.
std::size_t estimated_path_bytes(std::size_t segments) {
    return element_overhead + segments * sizeof(geom::Segment);
}

std::size_t estimated_bytes(const Element& element) {
    if (const auto* path = element.path()) {
        // An arc keeps its form apart from its segment.
        const auto arcs = std::count_if(path->begin(), path->end(), [](const geom::Segment& s) {
            return std::holds_alternative<geom::Arc>(s);
        });
        // Each arc adds its separately held form on top of its segment.
        return estimated_path_bytes(path->size()) +
               static_cast<std::size_t>(arcs) * geom::Arc::held_bytes();
    }
    std::size_t bytes = element_overhead;
    if (const auto* text = element.text())
        bytes += sizeof(*text) + text->text.size() + text->font_family.size();
    if (const auto* picture = element.image(); picture && picture->image) {
        const auto& image = *picture->image;
        // One byte per band per pixel: 100 x 50 with 3 bands adds 15000 bytes.
        bytes += static_cast<std::size_t>(image.width()) *
                 static_cast<std::size_t>(image.height()) * static_cast<std::size_t>(image.bands());
    }
    return bytes;
}

BudgetExceeded::BudgetExceeded(std::size_t limit_bytes, const std::string& source)
    : std::runtime_error(
          fmt::format("the design would take more than {} of memory, the most one load may "
                      "build{}; nothing was loaded",
                      shown(limit_bytes), source)) {}

} // namespace vantrel::elements
