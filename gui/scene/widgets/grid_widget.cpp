/*
 * Draws the bed and its grid in scene units. The bed is a rectangle from the origin to the
 * device's bed size, covered by a picture, a packed colour or white, whichever the last
 * "background" signal left. The grid is one path kept in grid_ and built again only after a "grid"
 * signal clears it. Each part is skipped when its draw-mode bit is set.
 */
#include "gui/scene/widgets/grid_widget.h"

#include "gui/render/draw_mode.h"
#include "gui/render/laser_render.h"
#include "gui/scene/scene_settings.h"
#include "kernel/device_setting.h"
#include "platform/geom/scene_units.h"

#include <algorithm>
#include <cmath>

namespace vantrel::gui {

namespace {

const geom::Color grid_colour = geom::Color::from_rgb(160, 160, 160);

} // namespace

GridWidget::GridWidget(Scene& scene, const SceneContext& context)
    : Widget(All{})
    , scene_(scene)
    , context_(context) {}

void GridWidget::signal(std::string_view name, const std::vector<std::any>& args) {
    if (name == "grid") {
        // Dropping the kept path makes the next grid() call build it again from the current
        // settings.
        grid_.reset();
    } else if (name == "background" && !args.empty()) {
        const std::any& value = args.front();
        // A payload of any other type sets the background back to white.
        if (const auto* colour = std::any_cast<std::uint32_t>(&value))
            background_ = *colour;
        else if (const auto* picture = std::any_cast<std::shared_ptr<const image::Image>>(&value))
            background_ = *picture;
        else
            background_ = std::monostate{};
    }
}

geom::BBox GridWidget::bed() const {
    return {
        0, 0,
        static_cast<double>(settings::bed_width.get(context_.device)) * geom::SCENE_UNITS_PER_MM,
        static_cast<double>(settings::bed_height.get(context_.device)) * geom::SCENE_UNITS_PER_MM};
}

const geom::Path& GridWidget::grid() {
    if (grid_)
        return *grid_;
    // The path is put in place before the checks, so a step that draws no grid is kept as an empty
    // path until the next "grid" signal rather than tried again at each frame.
    grid_.emplace();
    const Device& kernel = context_.device.device_root();
    const double step = scene_settings::units_convert.get(kernel) *
                        static_cast<double>(scene_settings::units_marks.get(kernel));
    const geom::BBox box = bed();
    const double w = box.max_x, h = box.max_y;
    // A step that is not positive would never reach the bed's edge.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(w) || !std::isfinite(h) ||
        w / step > MAX_GRID_LINES || h / step > MAX_GRID_LINES)
        return *grid_;
    // Lines start at 0 and stop before the edge: a 300-unit bed with a step of 100 gets lines at
    // 0, 100 and 200 on that axis.
    for (double x = 0; x < w; x += step)
        grid_->move_to({x, 0}).line_to({x, h});
    for (double y = 0; y < h; y += step)
        grid_->move_to({0, y}).line_to({w, y});
    return *grid_;
}

void GridWidget::draw(Canvas& canvas) {
    const std::int64_t mode = draw_mode_of(context_.device);
    // A set mode bit hides that layer.
    if (!(mode & DRAW_MODE_BACKGROUND)) {
        const geom::BBox box = bed();
        if (const auto* picture = std::get_if<std::shared_ptr<const image::Image>>(&background_);
            picture && *picture) {
            canvas.draw_image(**picture, box.max_x, box.max_y);
        } else {
            std::optional<geom::Color> fill = geom::Color::from_rgb(255, 255, 255);
            // The low byte of swizzlecolor's result becomes red, the next green and the next blue;
            // an empty result keeps white.
            if (const auto* packed = std::get_if<std::uint32_t>(&background_))
                if (const auto bgr = swizzlecolor(std::optional<std::uint32_t>(*packed)))
                    fill = geom::Color::from_rgb(*bgr & 0xFF, (*bgr >> 8) & 0xFF,
                                                 (*bgr >> 16) & 0xFF);
            geom::Path rect;
            rect.move_to({0, 0}).line_to({box.max_x, 0}).line_to({box.max_x, box.max_y})
                .line_to({0, box.max_y}).close();
            canvas.set_pen(std::nullopt, 0);
            canvas.set_brush(fill);
            canvas.fill_path(rect);
        }
    }
    if (!(mode & DRAW_MODE_GRID)) {
        const geom::Path& lines = grid();
        if (lines.empty())
            return;
        // The line is one window pixel wide when zoomed out, and never thinner than one scene unit
        // when zoomed in.
        canvas.set_pen(grid_colour, std::max(1.0 / scene_.view().GetScaleX(), 1.0));
        canvas.stroke_path(lines);
    }
}

} // namespace vantrel::gui
