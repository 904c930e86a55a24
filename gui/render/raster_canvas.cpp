/*
 * Renders the Canvas calls into an 8-bit, three-band OpenCV matrix that starts white. Paths go
 * through pixel_polygons, which flattens them at the current transform's scale and maps them to
 * fixed-point pixel coordinates. fill_path and stroke_path then pass those polygons to OpenCV's
 * anti-aliased fill or polyline through blend. The pen and brush stay in force until changed, and
 * each draw call reads the current transform, so both must be set before drawing. draw_image warps
 * an RGBA copy of the picture into place and composites it by its alpha.
 */
#include "gui/render/raster_canvas.h"

#include "platform/geom/flatten.h"
#include "platform/image/convert.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace vantrel::gui {

namespace {

// Four fraction bits make fixed_one 16: 10.3 pixels becomes lround(164.8) = 165, which OpenCV
// reads back as 10.3125.
constexpr int shift_bits = 4;
constexpr double fixed_one = 1 << shift_bits;

cv::Scalar scalar_of(const geom::Color& c) {
    return cv::Scalar(c.red(), c.green(), c.blue());
}

// Draws through a layer when the colour is translucent, so alpha blends as it does on screen.
template <class Draw> void blend(cv::Mat& pixels, const geom::Color& colour, Draw draw) {
    if (colour.alpha() == 0)
        return;
    if (colour.is_opaque()) {
        draw(pixels, scalar_of(colour));
        return;
    }
    // Drawing on a full copy and then mixing the two pictures by opacity and 1 - opacity leaves
    // untouched pixels as they were and gives covered ones the translucent mix.
    cv::Mat layer = pixels.clone();
    draw(layer, scalar_of(colour));
    cv::addWeighted(layer, colour.opacity(), pixels, 1.0 - colour.opacity(), 0.0, pixels);
}

} // namespace

// Sizes below 1 are raised to 1, so the matrix is never empty.
RasterCanvas::RasterCanvas(int width, int height)
    : pixels_(std::max(height, 1), std::max(width, 1), CV_8UC3, cv::Scalar(255, 255, 255)) {}

void RasterCanvas::set_pen(std::optional<geom::Color> colour, double width) {
    pen_ = colour;
    pen_width_ = width;
}

void RasterCanvas::set_brush(std::optional<geom::Color> colour) {
    brush_ = colour;
}

std::vector<std::vector<cv::Point>> RasterCanvas::pixel_polygons(const geom::Path& path) const {
    const double scale = transforms_.current().mean_scale();
    // The tolerance is in path units: at a scale of 2, 0.125 units is a quarter pixel. A zero or
    // negative scale falls back to 0.25.
    const double tolerance = scale > 0 ? 0.25 / scale : 0.25;
    const geom::Polylines lines = geom::flatten(path, tolerance);
    std::vector<std::vector<cv::Point>> polygons;
    polygons.reserve(lines.count());
    for (std::size_t i = 0; i < lines.count(); ++i) {
        std::vector<cv::Point>& polygon = polygons.emplace_back();
        for (std::size_t k = lines.begin_of(i); k < lines.end_of(i); ++k) {
            const geom::Point p = transforms_.current().apply(lines.points[k]);
            // A point that maps to infinity or NaN is left out of its polygon rather than drawn.
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            // Far outside the picture a point only steers the edge; clamping keeps the fixed
            // point numbers in range.
            const double limit = 1 << 20;
            // With the limit at 1 << 20 and 16 steps per pixel, the largest coordinate is 2^24,
            // well inside int.
            polygon.emplace_back(
                static_cast<int>(std::lround(std::clamp(p.x, -limit, limit) * fixed_one)),
                static_cast<int>(std::lround(std::clamp(p.y, -limit, limit) * fixed_one)));
        }
        // A subpath left with fewer than two points has no edge to draw, so it is removed.
        if (polygon.size() < 2)
            polygons.pop_back();
    }
    return polygons;
}

void RasterCanvas::fill_path(const geom::Path& path) {
    if (!brush_ || !brush_->has_value())
        return;
    const auto polygons = pixel_polygons(path);
    if (polygons.empty())
        return;
    blend(pixels_, *brush_, [&](cv::Mat& target, const cv::Scalar& colour) {
        cv::fillPoly(target, polygons, colour, cv::LINE_AA, shift_bits);
    });
}

void RasterCanvas::stroke_path(const geom::Path& path) {
    if (!pen_ || !pen_->has_value())
        return;
    const auto polygons = pixel_polygons(path);
    if (polygons.empty())
        return;
    // The pen width is scaled to pixels: width 1.5 under scale 2 gives 3. The result is kept
    // between 1 and 4096.
    const int thickness = std::clamp(
        static_cast<int>(std::lround(pen_width_ * transforms_.current().mean_scale())), 1, 1 << 12);
    blend(pixels_, *pen_, [&](cv::Mat& target, const cv::Scalar& colour) {
        // Strokes are drawn as open polylines, so a subpath meets its start only where the path
        // itself returns there.
        cv::polylines(target, polygons, false, colour, thickness, cv::LINE_AA, shift_bits);
    });
}

void RasterCanvas::draw_image(const image::Image& picture, double width, double height) {
    if (picture.width() <= 0 || picture.height() <= 0 || width <= 0 || height <= 0)
        return;
    const image::Image rgba = image::to_rgba(picture);
    // Picture pixels to canvas pixels.
    const geom::Matrix m = transforms_.current() * geom::Matrix::scaling(width / picture.width(),
                                                                         height / picture.height());
    // The matrix's a to f are laid out as the two rows of an OpenCV affine map.
    const cv::Matx23d to_canvas(m.a, m.c, m.e, m.b, m.d, m.f);
    cv::Mat warped;
    // Canvas pixels that no picture pixel lands on come out fully transparent and are skipped
    // below.
    cv::warpAffine(rgba.pixels(), warped, to_canvas, pixels_.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    for (int y = 0; y < pixels_.rows; ++y) {
        const cv::Vec4b* src = warped.ptr<cv::Vec4b>(y);
        cv::Vec3b* dst = pixels_.ptr<cv::Vec3b>(y);
        for (int x = 0; x < pixels_.cols; ++x) {
            const int alpha = src[x][3];
            if (alpha == 0)
                continue;
            // Each band is mixed by integer alpha with rounding: src 200, dst 100 and alpha 128
            // give 38427 / 255 = 150.
            for (int band = 0; band < 3; ++band)
                dst[x][band] = static_cast<unsigned char>(
                    (src[x][band] * alpha + dst[x][band] * (255 - alpha) + 127) / 255);
        }
    }
}

image::Image RasterCanvas::picture() const {
    return image::Image::from_pixels(pixels_.clone(), image::Mode::rgb);
}

} // namespace vantrel::gui
