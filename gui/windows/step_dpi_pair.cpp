/*
 * Fills both lists once at construction, for steps 1 to STEPS, and maps list entries to steps by
 * an offset of one.
 */
#include "gui/windows/step_dpi_pair.h"

#include <cmath>

namespace vantrel::gui {

StepDpiPair::StepDpiPair(DpiRounding rounding) {
    // Index step - 1 of both vectors holds that step, which keeps the two lists aligned.
    for (int step = 1; step <= STEPS; ++step) {
        steps_.push_back(std::to_string(step));
        dpis_.push_back(dpi_text(step, rounding));
    }
}

std::optional<int> StepDpiPair::entry_of_step(std::int64_t step) {
    if (step < 1 || step > STEPS)
        return std::nullopt;
    return static_cast<int>(step - 1);
}

std::optional<std::int64_t> StepDpiPair::step_of_entry(int entry) {
    if (entry < 0 || entry >= STEPS)
        return std::nullopt;
    return entry + 1;
}

std::string StepDpiPair::dpi_text(std::int64_t step, DpiRounding rounding) {
    // Step 6 gives 166.67 dots per inch: truncate shows "166", round shows "167".
    const double dpi = 1000.0 / static_cast<double>(step);
    const double whole = rounding == DpiRounding::round ? std::round(dpi) : std::trunc(dpi);
    return std::to_string(static_cast<std::int64_t>(whole));
}

} // namespace vantrel::gui
