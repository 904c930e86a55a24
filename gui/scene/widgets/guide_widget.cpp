/*
 * Draws the rulers in window pixels at every frame. The spacing is the display length of a
 * fifteenth of the smaller window side, rounded to one significant digit, and the first mark sits
 * where that spacing meets the scene origin. Each mark gets a tick on both opposite edges and its
 * value as a label.
 */
#include "gui/scene/widgets/guide_widget.h"

#include "gui/render/draw_mode.h"
#include "gui/scene/scene_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace vantrel::gui {

double one_significant_digit(double value) {
    // For example 4723 prints as "5e+03" and parses back to 5000; text that does not parse leaves
    // 0, and draw then shows no marks.
    const std::string text = fmt::format("{:.1g}", value);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

GuideWidget::GuideWidget(Scene& scene, const SceneContext& context)
    : scene_(scene)
    , context_(context) {
    scene_settings::show_negative_guide.on(context_.device.device_root());
}

void GuideWidget::draw(Canvas& canvas) {
    if (draw_mode_of(context_.device) & DRAW_MODE_GUIDES)
        return;
    const Device& kernel = context_.device.device_root();
    const geom::Point size = context_.host.window_size();
    const double w = size.x, h = size.y;
    // s is window pixels per display unit.
    const double s = scene_settings::units_convert.get(kernel) * scene_.view().GetScaleX();
    if (s == 0 || !std::isfinite(s))
        return;
    // Traced: a 900 by 600 window with s of 2 gives min(60, 40) / 2 = 20 units, still 20 after
    // rounding, so marks fall every 40 pixels.
    const double p = one_significant_digit(std::min(w / 15, h / 15) / s) * s;
    // A spacing that is not positive would never reach the window's edge.
    if (!(p > 0) || !std::isfinite(p))
        return;
    const geom::Point origin = scene_.convert_scene_to_window({0, 0});
    const auto first = [p](double o) {
        // The offset of the first mark at or right of the window's zero: an origin at -130 with p
        // of 40 gives fmod -10, moved up to 30.
        const double r = std::fmod(o, p);
        return r < 0 ? r + p : r;
    };
    const bool negatives = scene_settings::show_negative_guide.get(kernel);
    const auto mark = [&](double at, double o) -> std::optional<double> {
        double value = (at - o) / s;
        // Values within half a thousandth of zero show as 0, which keeps float noise and a minus
        // sign off the origin mark.
        if (std::round(value * 1000) == 0)
            value = 0.0;
        if (value < 0 && !negatives)
            return std::nullopt;
        return value;
    };

    const geom::Color black = geom::Color::from_rgb(0, 0, 0);
    const Font font{"sans", "bold", 10, black};
    canvas.set_pen(black, 1);
    canvas.draw_text(scene_settings::units_name.get(kernel), 5, 5, font);
    geom::Path ticks;
    for (double x = first(origin.x); x < w; x += p) {
        if (x < GUIDE_LEFT_MARGIN)
            continue;
        const std::optional<double> value = mark(x, origin.x);
        if (!value)
            continue;
        ticks.move_to({x, 5}).line_to({x, 25});
        ticks.move_to({x, h - 5}).line_to({x, h - 25});
        canvas.draw_rotated_text(fmt::format("{:g}", *value), x, 5, font,
                                 -std::numbers::pi / 2);
    }
    for (double y = first(origin.y); y < h; y += p) {
        if (y < GUIDE_TOP_MARGIN)
            continue;
        const std::optional<double> value = mark(y, origin.y);
        if (!value)
            continue;
        ticks.move_to({5, y}).line_to({25, y});
        ticks.move_to({w - 5, y}).line_to({w - 25, y});
        canvas.draw_text(fmt::format("{:g}", *value), 5, y, font);
    }
    canvas.stroke_path(ticks);
}

} // namespace vantrel::gui
