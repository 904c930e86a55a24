#include "gui/wx/cairo_drawing.h"

#include <type_traits>
#include <variant>

namespace vantrel::gui {

namespace {

void set_source(cairo_t* cr, const geom::Color& colour) {
    cairo_set_source_rgba(cr, colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0,
                          colour.alpha() / 255.0);
}

} // namespace

void CairoPath::release() {
    if (path)
        cairo_path_destroy(path);
    path = nullptr;
}

cairo_t* native_cairo(wxGraphicsContext& gc) {
    const wxGraphicsRenderer* renderer = gc.GetRenderer();
    if (!renderer || renderer->GetName() != "cairo" || gc.OffsetEnabled())
        return nullptr;
    return static_cast<cairo_t*>(gc.GetNativeContext());
}

void set_cairo_path(cairo_t* cr, const geom::Path& path) {
    cairo_new_path(cr);
    if (const auto first = path.first_point())
        cairo_move_to(cr, first->x, first->y);
    for (const geom::Segment& segment : path) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, geom::Move>) {
                    cairo_move_to(cr, s.end.x, s.end.y);
                } else if constexpr (std::is_same_v<S, geom::Line>) {
                    cairo_line_to(cr, s.end.x, s.end.y);
                } else if constexpr (std::is_same_v<S, geom::Close>) {
                    cairo_close_path(cr);
                } else if constexpr (std::is_same_v<S, geom::QuadraticBezier>) {
                    // The cubic of the same curve, from the current point, as the toolkit
                    // turns quadratics into cubics.
                    double x0 = s.end.x, y0 = s.end.y;
                    if (cairo_has_current_point(cr))
                        cairo_get_current_point(cr, &x0, &y0);
                    cairo_curve_to(cr, x0 + 2.0 / 3.0 * (s.control.x - x0),
                                   y0 + 2.0 / 3.0 * (s.control.y - y0),
                                   s.end.x + 2.0 / 3.0 * (s.control.x - s.end.x),
                                   s.end.y + 2.0 / 3.0 * (s.control.y - s.end.y), s.end.x,
                                   s.end.y);
                } else if constexpr (std::is_same_v<S, geom::CubicBezier>) {
                    cairo_curve_to(cr, s.control1.x, s.control1.y, s.control2.x, s.control2.y,
                                   s.end.x, s.end.y);
                } else {
                    s.for_each_cubic([&](const geom::CubicBezier& c) {
                        cairo_curve_to(cr, c.control1.x, c.control1.y, c.control2.x,
                                       c.control2.y, c.end.x, c.end.y);
                    });
                }
            },
            segment);
    }
}

std::shared_ptr<const CairoPath> cairo_path_of(cairo_t* cr, const geom::Path& path,
                                               CacheSlot* slot) {
    if (slot) {
        if (auto kept = std::dynamic_pointer_cast<CairoPath>(*slot); kept && kept->path)
            return kept;
    }
    set_cairo_path(cr, path);
    auto made = std::make_shared<CairoPath>();
    made->path = cairo_copy_path(cr);
    cairo_new_path(cr);
    if (slot)
        *slot = made;
    return made;
}

void set_cairo_path(cairo_t* cr, const geom::Path& path, CacheSlot& slot) {
    const auto kept = cairo_path_of(cr, path, &slot);
    cairo_new_path(cr);
    cairo_append_path(cr, kept->path);
}

void cairo_fill_with(cairo_t* cr, const geom::Color& colour) {
    set_source(cr, colour);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void cairo_stroke_with(cairo_t* cr, const geom::Color& colour, double width) {
    set_source(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
}

void cairo_concat(cairo_t* cr, const geom::Matrix& m) {
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_transform(cr, &matrix);
}

} // namespace vantrel::gui
