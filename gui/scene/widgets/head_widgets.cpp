/*
 * Draws where the head is and has been. The reticle is a red circle of RETICLE_DIAMETER pixels at
 * the device's current_x and current_y in window coordinates. The laser path is blue segments one
 * pixel wide in scene units. Each one is hidden by its own draw-mode bit.
 */
#include "gui/scene/widgets/head_widgets.h"

#include "gui/render/draw_mode.h"
#include "gui/scene/scene_settings.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <fmt/format.h>

namespace vantrel::gui {

ReticleWidget::ReticleWidget(Scene& scene, const SceneContext& context)
    : scene_(scene)
    , context_(context) {}

void ReticleWidget::draw(Canvas& canvas) {
    if (draw_mode_of(context_.device) & DRAW_MODE_RETICLE)
        return;
    // The interpreter's thread writes the position: each setting is one atomic attribute read.
    const std::optional<Value> x = context_.device.get_attr("current_x");
    const std::optional<Value> y = context_.device.get_attr("current_y");
    // When only one coordinate is present, the missing one counts as 0, as does one that is not a
    // number.
    if (!x && !y)
        return;
    const geom::Point head{x ? x->to_real().value_or(0.0) : 0.0,
                           y ? y->to_real().value_or(0.0) : 0.0};
    const geom::Point at = scene_.convert_scene_to_window(head);
    const double r = RETICLE_DIAMETER / 2;
    canvas.set_brush(std::nullopt);
    canvas.set_pen(geom::Color::from_rgb(255, 0, 0), 1);
    // The circle is two half arcs, from its left point to its right and back, given as SVG path
    // text.
    canvas.stroke_path(geom::parse_path(fmt::format("M {},{} A {},{} 0 1 0 {},{} A {},{} 0 1 0 {},{} Z",
                                                    at.x - r, at.y, r, r, at.x + r, at.y, r, r,
                                                    at.x - r, at.y)));
}

LaserPathWidget::LaserPathWidget(Scene& scene, const SceneContext& context, const LaserPath& path)
    : scene_(scene)
    , context_(context)
    , path_(path) {}

void LaserPathWidget::draw(Canvas& canvas) {
    if (draw_mode_of(context_.device) & DRAW_MODE_LASERPATH)
        return;
    geom::Path segments;
    // Every slot of both rings is drawn whatever index holds; slots not yet written keep their
    // initial points.
    for (std::size_t i = 0; i < std::min(path_.starts.size(), path_.ends.size()); ++i)
        segments.move_to(path_.starts[i]).line_to(path_.ends[i]);
    canvas.set_pen(geom::Color::from_rgb(0, 0, 255), 1.0 / scene_.view().GetScaleX());
    canvas.stroke_path(segments);
}

} // namespace vantrel::gui
