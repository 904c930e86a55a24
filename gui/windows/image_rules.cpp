/*
 * Turns an image element's raster step and corner box into the values the image window shows.
 */
#include "gui/windows/image_rules.h"

#include <fmt/format.h>

namespace vantrel::gui {

std::int64_t shown_image_step(const elements::Element& image) {
    return image.int_value("raster_step").value_or(1);
}

std::array<std::string, 4> image_position_texts(const elements::Element& image) {
    const auto box = image.corners_bbox();
    if (!box)
        return {};
    // Six fixed decimals, so 2.5 becomes "2.500000"; width and height are max minus min.
    const auto six = [](double v) { return fmt::format("{:.6f}", v); };
    return {six(box->min_x), six(box->min_y), six(box->max_x - box->min_x),
            six(box->max_y - box->min_y)};
}

} // namespace vantrel::gui
