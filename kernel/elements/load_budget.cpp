#include "kernel/elements/load_budget.h"

#include <fmt/format.h>

namespace vantrel::elements {
namespace {

// The shared block of make_shared and the element's own value layer come with every element.
constexpr std::size_t element_overhead = sizeof(Element) + 64;

// Budgets are whole megabytes but for tests' small ones.
std::string shown(std::size_t bytes) {
    return bytes >= (std::size_t{1} << 20) ? fmt::format("{} MB", bytes >> 20)
                                           : fmt::format("{} KB", bytes >> 10);
}

} // namespace

std::size_t estimated_path_bytes(std::size_t segments) {
    return element_overhead + segments * sizeof(geom::Segment);
}

std::size_t estimated_bytes(const Element& element) {
    if (const auto* path = element.path())
        return estimated_path_bytes(path->size());
    std::size_t bytes = element_overhead;
    if (const auto* text = element.text())
        bytes += text->text.size() + text->font_family.size();
    if (const auto* picture = element.image(); picture && picture->image) {
        const auto& image = *picture->image;
        bytes += static_cast<std::size_t>(image.width()) *
                 static_cast<std::size_t>(image.height()) * static_cast<std::size_t>(image.bands());
    }
    return bytes;
}

BudgetExceeded::BudgetExceeded(std::size_t limit_bytes)
    : std::runtime_error(
          fmt::format("the design would take more than {} of memory, the most one load may "
                      "build; nothing was loaded",
                      shown(limit_bytes))) {}

} // namespace vantrel::elements
