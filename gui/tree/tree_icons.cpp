#include "gui/tree/tree_icons.h"

#include "gui/render/laser_render.h"
#include "kernel/base/errors.h"
#include "platform/image/geometry.h"

#include <algorithm>
#include <span>

namespace vantrel::gui {
namespace {

std::shared_ptr<const image::Image> render_icon(elements::Element& element) {
    if (const auto* picture = element.image()) {
        if (!picture->image || picture->image->width() <= 0 || picture->image->height() <= 0)
            return nullptr;
        return std::make_shared<const image::Image>(
            image::resample(make_thumbnail(*picture->image, TREE_ICON_SIZE * 4), TREE_ICON_SIZE,
                            TREE_ICON_SIZE, image::Resampling::bicubic));
    }
    if (element.is_text())
        return nullptr;
    auto box = element.transformed_bbox();
    if (!box)
        return nullptr;
    double longest = std::max(box->max_x - box->min_x, box->max_y - box->min_y);
    // The raster is the bounds widened to whole units over the step, so one more unit keeps
    // it within the icon's size.
    double step = std::max(1e-6, (longest + 1.0) / TREE_ICON_SIZE);
    elements::ElementPtr one(std::shared_ptr<elements::Element>(), &element);
    try {
        return LaserRender::make_raster(std::span<const elements::ElementPtr>(&one, 1), box, step);
    } catch (const Error&) {
        return nullptr;
    }
}

} // namespace

std::shared_ptr<const image::Image> element_icon(elements::Element& element) {
    if (element.deco.icon)
        return std::static_pointer_cast<const image::Image>(element.deco.icon);
    auto icon = render_icon(element);
    if (icon)
        element.deco.icon = icon;
    return icon;
}

} // namespace vantrel::gui
