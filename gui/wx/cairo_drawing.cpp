/*
 * Puts geometry paths on a cairo context, copies them into shared CairoPath objects along with the
 * box of their points, fills and strokes them with the toolkit's pen settings, and paints thin
 * strokes directly into an image surface's pixels. cairo_of and native_cairo find the cairo
 * context under a toolkit context, and set_cairo_path builds a path on it. cairo_path_of copies
 * that path out and, when given a slot, keeps the copy so later calls append it instead of
 * rebuilding. thin_stroke_rows decides whether the target's pixels may be written directly;
 * stroke_thin then maps the path to device pixels and hands it to a per-thread ThinStroke with a
 * premultiplied colour.
 */
#include "gui/wx/cairo_drawing.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace vantrel::gui {

namespace {

// Cairo takes channels from 0 to 1, unpremultiplied: red 255 becomes 1.0, and alpha 128 becomes
// about 0.502.
void set_source(cairo_t* cr, const geom::Color& colour) {
    cairo_set_source_rgba(cr, colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0,
                          colour.alpha() / 255.0);
}

} // namespace

// The pointer is nulled so that a second call, such as the destructor after an explicit release,
// does nothing; cairo_path_of also treats a null path as an emptied slot and rebuilds it.
void CairoPath::release() {
    if (path)
        cairo_path_destroy(path);
    path = nullptr;
}

// Only a renderer named "cairo" has a cairo_t as its native context, so any other renderer gets
// null rather than a cast to the wrong type.
cairo_t* cairo_of(wxGraphicsContext& gc) {
    const wxGraphicsRenderer* renderer = gc.GetRenderer();
    if (!renderer || renderer->GetName() != "cairo")
        return nullptr;
    return static_cast<cairo_t*>(gc.GetNativeContext());
}

cairo_t* native_cairo(wxGraphicsContext& gc) {
    return gc.OffsetEnabled() ? nullptr : cairo_of(gc);
}

void set_cairo_path(cairo_t* cr, const geom::Path& path) {
    // Clears whatever path is left on cr, so the segments start a fresh path.
    cairo_new_path(cr);
    // The first point is moved to explicitly, so a path whose segments begin with a line or a
    // curve still has a current point.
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
                    // With no current point the end serves as the start. For example, from (0,0)
                    // with control (3,3) and end (6,0), the cubic's controls are (2,2) and (4,2).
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
                    // Any other segment kind supplies its own cubics, each appended from the
                    // current point.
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
    // A slot holding some other cache, or a CairoPath already released, is rebuilt and
    // overwritten. A kept path is returned without comparing it to the path argument.
    if (slot) {
        if (auto kept = std::dynamic_pointer_cast<CairoPath>(*slot); kept && kept->path)
            return kept;
    }
    set_cairo_path(cr, path);
    auto made = std::make_shared<CairoPath>();
    // The copy is in cr's user space as it stands now. Clearing cr afterwards leaves the copy as
    // the only holder of the path.
    made->path = cairo_copy_path(cr);
    cairo_new_path(cr);
    // header.length counts the header plus its points: a move or line has 2 and a curve has 4.
    // Starting k at 1 skips the header. If the copy failed, the box stays empty, with min above
    // max.
    if (const cairo_path_t* p = made->path; p && p->status == CAIRO_STATUS_SUCCESS)
        for (int i = 0; i < p->num_data; i += p->data[i].header.length)
            for (int k = 1; k < p->data[i].header.length; ++k) {
                made->min_x = std::min(made->min_x, p->data[i + k].point.x);
                made->max_x = std::max(made->max_x, p->data[i + k].point.x);
                made->min_y = std::min(made->min_y, p->data[i + k].point.y);
                made->max_y = std::max(made->max_y, p->data[i + k].point.y);
            }
    if (slot)
        *slot = made;
    return made;
}

void set_cairo_path(cairo_t* cr, const geom::Path& path, CacheSlot& slot) {
    const auto kept = cairo_path_of(cr, path, &slot);
    // When the path is reused, cairo_path_of leaves cr untouched, so any leftover path must be
    // cleared here before appending.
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
    // Clears any dash left on the shared context by earlier drawing, so the stroke is solid as the
    // toolkit's is.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_stroke(cr);
}

std::optional<PixelRows> thin_stroke_rows(cairo_t* cr, bool unclipped) {
    cairo_surface_t* target = cairo_get_target(cr);
    // Painted pixels bypass cairo's compositing, so they match cairo only for OVER with smoothing
    // on.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
        cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE)
        return std::nullopt;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    // Both formats use 32 bits per pixel, which is why the stride in bytes divided by 4 gives
    // pixels per row.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return std::nullopt;
    double dx = 0, dy = 0, sx = 1, sy = 1;
    cairo_surface_get_device_offset(target, &dx, &dy);
    cairo_surface_get_device_scale(target, &sx, &sy);
    // Pixel coordinates equal device coordinates only with no offset and a scale of 1.
    if (dx != 0 || dy != 0 || sx != 1 || sy != 1)
        return std::nullopt;
    PixelRows rows;
    rows.width = cairo_image_surface_get_width(target);
    rows.height = cairo_image_surface_get_height(target);
    rows.end_row = rows.height;
    rows.stride = cairo_image_surface_get_stride(target) / 4;
    rows.opaque = format == CAIRO_FORMAT_RGB24;
    rows.pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target));
    if (!rows.pixels)
        return std::nullopt;
    if (!unclipped) {
        // Clip extents are read in device space by switching to identity and then restoring the
        // user matrix; any clip smaller than the whole surface refuses direct painting.
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        cairo_identity_matrix(cr);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        cairo_set_matrix(cr, &user);
        if (x1 > 0 || y1 > 0 || x2 < rows.width || y2 < rows.height)
            return std::nullopt;
    }
    return rows;
}

bool stroke_thin(const PixelRows& rows, const cairo_path_t* path, const cairo_matrix_t& matrix,
                 const geom::Color& colour, double width, double tolerance) {
    // The pen is a circle on the picture only under a matrix that scales alike in every
    // direction (a turn or a mirror allowed). A large design's paths mostly share one matrix,
    // so its scale is worked out once for all of them.
    struct Scale {
        double xx = 0, yx = 0, xy = 0, yy = 0;
        double factor = 0; // 0: not alike in every direction
    };
    // Kept per thread, so band threads do not share it. It is recomputed whenever the linear part
    // changes or the last matrix was uneven, so an uneven matrix is tested on every call.
    thread_local Scale last;
    if (matrix.xx != last.xx || matrix.yx != last.yx || matrix.xy != last.xy ||
        matrix.yy != last.yy || last.factor == 0) {
        // along and across are the lengths of the mapped x and y unit vectors, and skew is their
        // dot product. For {0.8,-0.6,-0.6,-0.8}: both lengths are 1 and skew is -0.48+0.48=0,
        // giving factor 1. For {2,0,0,1} the lengths differ, so it is refused.
        const double along = std::hypot(matrix.xx, matrix.yx),
                     across = std::hypot(matrix.xy, matrix.yy);
        const double skew = matrix.xx * matrix.xy + matrix.yx * matrix.yy;
        const bool alike = std::abs(along - across) <= 1e-3 * std::max(along, across) &&
                           std::abs(skew) <= 1e-3 * along * across;
        last = {matrix.xx, matrix.yx, matrix.xy, matrix.yy, alike ? std::sqrt(along * across) : 0};
        if (!alike)
            return false;
    }
    // For example, width 0.8 under scale 2 gives 1.6 pixels.
    const double pixels = width * last.factor;
    if (!(pixels > 0 && pixels <= thin_stroke_limit) || !path ||
        path->status != CAIRO_STATUS_SUCCESS)
        return false;
    thread_local ThinStroke stroke;
    stroke.reset(pixels, tolerance);
    // The full matrix, translation included, takes each point to device pixels, which are the
    // rows' own coordinates.
    const auto at = [&](const cairo_path_data_t& data) {
        double x = data.point.x, y = data.point.y;
        cairo_matrix_transform_point(&matrix, &x, &y);
        return geom::Point(x, y);
    };
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = path->data + i;
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            stroke.move_to(at(data[1]));
            break;
        case CAIRO_PATH_LINE_TO:
            stroke.line_to(at(data[1]));
            break;
        case CAIRO_PATH_CURVE_TO:
            stroke.curve_to(at(data[1]), at(data[2]), at(data[3]));
            break;
        case CAIRO_PATH_CLOSE_PATH:
            stroke.close();
            break;
        }
    }
    // For example, from_argb(0x900000ff) has alpha 144, so blue becomes lround(255*144/255)=144,
    // giving 0x90000090.
    const auto premultiplied = [&colour](int channel) {
        return static_cast<std::uint32_t>(std::lround(channel * colour.alpha() / 255.0));
    };
    const std::uint32_t argb = static_cast<std::uint32_t>(colour.alpha()) << 24 |
                               premultiplied(colour.red()) << 16 |
                               premultiplied(colour.green()) << 8 | premultiplied(colour.blue());
    stroke.paint(rows, argb);
    return true;
}

void cairo_concat(cairo_t* cr, const geom::Matrix& m) {
    cairo_matrix_t matrix;
    // m's a to f fill cairo's xx, yx, xy, yy, x0, y0 in order. cairo_transform applies m to points
    // before the transform already present.
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_transform(cr, &matrix);
}

} // namespace vantrel::gui
