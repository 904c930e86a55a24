#pragma once
// The resample panel's rules: the step and dots-per-inch drop-downs kept at one position (entry
// i is the step i + 1), the units of the two size boxes, and what those boxes show for the
// image being prepared.
#include "kernel/elements/element.h"
#include "planning/raster_scripts.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

// "pixels", "percent", "inches", "mm", "cm": the units drop-down.
const std::vector<std::string>& resample_units();

struct ResampleSize {
    std::string width, height;
    friend bool operator==(const ResampleSize&, const ResampleSize&) = default;
};

// What the Width and Height boxes show in those units: the box of the picture's non-zero
// pixels mapped through the element's matrix, its sides rounded up, times the element's raster
// step; units 1 show "100", 2 inches (/1000), 3 mm (/39.3701), 4 cm (/393.701). Nothing without
// a picture or a non-zero pixel.
std::optional<ResampleSize> resample_size(const elements::Element& image, int units);

// "W x H pixels": the element's image_width and image_height values, else its picture's size.
std::string resample_pixels_text(const elements::Element& image);

class ResampleRules {
public:
    static constexpr int STEPS = 10;

    ResampleRules(planning::ScriptStep& step, std::function<void()> changed);

    // Where both drop-downs stand for the step's `step` (the first entry for a step outside
    // them); the units' entry and the aspect box.
    int entry() const;
    int units() const;
    bool aspect() const;

    // The step drop-down chose entry: when it differs from the step's `step`, the step takes
    // it and a new picture is asked for (true: the DPI drop-down moves with it).
    bool choose_step(int entry);
    // The DPI drop-down chose entry while the step drop-down stands at step_entry: when they
    // differ, the step takes it and a new picture is asked for (true: the step drop-down moves).
    bool choose_dpi(int entry, int step_entry);
    // The units change what the size boxes show, not the picture: no new picture.
    void choose_units(int units);
    void set_aspect(bool aspect);

private:
    planning::ScriptStep* step_;
    std::function<void()> changed_;
};

} // namespace vantrel::gui
