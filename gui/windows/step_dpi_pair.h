#pragma once
// A raster step (scene units, 1/1000 inch, per pixel) and its dots per inch, shown as two
// lists kept at the same position: entry i is the step i + 1 and 1000 / (i + 1) dots per inch.
// The image window cuts the DPI to a whole number ("166"); the raster wizard's resample panel
// rounds it ("167"), so the rounding is the caller's choice.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

enum class DpiRounding { truncate, round };

class StepDpiPair {
public:
    static constexpr int STEPS = 10;

    explicit StepDpiPair(DpiRounding rounding);

    // "1" ... "10".
    const std::vector<std::string>& step_texts() const { return steps_; }
    // "1000", "500", ... "100" under the pair's rounding.
    const std::vector<std::string>& dpi_texts() const { return dpis_; }
    // The entry of a step; nothing for a step outside the lists (such as 12).
    static std::optional<int> entry_of_step(std::int64_t step);
    // The step of an entry (entry + 1); nothing for an entry outside the lists.
    static std::optional<std::int64_t> step_of_entry(int entry);

    static std::string dpi_text(std::int64_t step, DpiRounding rounding);

private:
    std::vector<std::string> steps_;
    std::vector<std::string> dpis_;
};

} // namespace vantrel::gui
