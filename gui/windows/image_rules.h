#pragma once
// The image window's rules without the toolkit: the step it shows and the position fields.
// The rescale itself is the context menu's (gui/menu/menu_actions.h `set_image_step`).
#include "kernel/elements/element.h"

#include <array>
#include <cstdint>
#include <string>

namespace vantrel::gui {

// The "DPP" spin's range.
inline constexpr int IMAGE_STEP_MIN = 1;
inline constexpr int IMAGE_STEP_MAX = 63;

// The value "raster_step" as a whole number (a text from a file too), 1 when absent or not one.
std::int64_t shown_image_step(const elements::Element& image);
// X, Y, width and height of the image's box in scene units, six decimals each; empty texts
// for an image without a box.
std::array<std::string, 4> image_position_texts(const elements::Element& image);

} // namespace vantrel::gui
