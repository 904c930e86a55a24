#include "planning/halftone.h"

#include "kernel/base/errors.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

namespace vantrel::planning {

namespace {

// The canvas turned back by -degrees on an enlarged canvas, and its centre region of the given
// size cut out, in one resampling: the enlarged canvas itself is never made.
image::Image turned_back_centre(const image::Image& canvas, double degrees, int cut_w, int cut_h) {
    const double radians = -degrees * CV_PI / 180.0;
    const double cos_a = std::cos(radians), sin_a = std::sin(radians);
    const double cw = canvas.width(), ch = canvas.height();
    const double big_w = std::ceil(std::abs(cw * cos_a) + std::abs(ch * sin_a) - 1e-9),
                 big_h = std::ceil(std::abs(cw * sin_a) + std::abs(ch * cos_a) - 1e-9);
    const double left = std::lround((big_w - cut_w) / 2.0),
                 upper = std::lround((big_h - cut_h) / 2.0);
    // A cut pixel (u, v) is (u + left, v + upper) of the enlarged canvas, which reads the
    // canvas turned about the two centres.
    const double ox = left - big_w / 2.0, oy = upper - big_h / 2.0;
    const image::AffineMap map{cos_a,
                               sin_a,
                               -sin_a,
                               cos_a,
                               cw / 2.0 + cos_a * ox - sin_a * oy,
                               ch / 2.0 + sin_a * ox + cos_a * oy};
    return image::transform(canvas, cut_w, cut_h, map, image::Resampling::bilinear);
}

// A dot of a small cell, drawn pixel by pixel: each pixel takes the ink by the share of it
// the circle covers (4 x 4 samples a pixel). The toolkit's ellipse builds a polygon for every
// dot, which costs more than the few pixels such a dot covers, and a dot of a pixel or two
// drawn whole or not at all loses the tone; a picture of many small cells (the wizard's quick
// pass) has hundreds of thousands of them.
void fill_small_disc(cv::Mat& canvas, double cx, double cy, double radius, std::uint8_t ink) {
    const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
    const int x1 = std::min(canvas.cols - 1, static_cast<int>(std::ceil(cx + radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
    const int y1 = std::min(canvas.rows - 1, static_cast<int>(std::ceil(cy + radius)));
    const double r2 = radius * radius;
    for (int y = y0; y <= y1; ++y) {
        std::uint8_t* row = canvas.ptr<std::uint8_t>(y);
        for (int x = x0; x <= x1; ++x) {
            int inside = 0;
            for (int j = 0; j < 4; ++j) {
                const double dy = y + (j + 0.5) / 4 - cy;
                for (int i = 0; i < 4; ++i) {
                    const double dx = x + (i + 0.5) / 4 - cx;
                    inside += dx * dx + dy * dy <= r2;
                }
            }
            if (inside)
                row[x] = static_cast<std::uint8_t>(
                    std::lround(row[x] + (ink - row[x]) * (inside / 16.0)));
        }
    }
}

// Cells up to this many canvas pixels across get their dots from fill_small_disc.
constexpr double small_cell = 8;

} // namespace

image::Image halftone(const image::Image& picture, const HalftoneParams& p) {
    if (p.sample < 1)
        throw ValueError(fmt::format("halftone sample must be at least 1 pixel, not {}", p.sample));
    if (!std::isfinite(p.scale) || !(p.scale > 0))
        throw ValueError(fmt::format("halftone scale must be above 0, not {}", p.scale));
    if (!std::isfinite(p.angle))
        throw ValueError("halftone angle must be a number");
    if (p.sample + 2 * p.oversample < 1)
        throw ValueError(fmt::format("halftone oversample {} leaves cells of sample {} empty",
                                     p.oversample, p.sample));
    const int w = picture.width(), h = picture.height();
    if (w == 0 || h == 0)
        return image::to_grey(picture);

    // The dots, drawn on a canvas `scale` times the turned picture; the turned picture itself
    // is released before the canvas is turned back, to keep two large copies at most.
    cv::Mat canvas;
    {
        const image::Image turned =
            image::rotate(image::to_grey(picture), p.angle, image::Resampling::bilinear, true);
        const double canvas_w = std::floor(turned.width() * p.scale),
                     canvas_h = std::floor(turned.height() * p.scale);
        if (canvas_w * canvas_h > max_halftone_canvas_pixels)
            throw ValueError(fmt::format("halftone scale {} makes a dot canvas of {:.0f} x {:.0f} "
                                         "pixels, too large",
                                         p.scale, canvas_w, canvas_h));
        canvas = cv::Mat(static_cast<int>(canvas_h), static_cast<int>(canvas_w), CV_8UC1,
                         cv::Scalar(p.black ? 255 : 0));
        const image::RegionMeans means(turned);
        // Dot boxes are drawn with 4 fractional bits, so small dots keep their size.
        constexpr int shift = 4;
        constexpr double unit = 1 << shift;
        const cv::Scalar ink(p.black ? 0 : 255);
        for (int x = 0; x < turned.width(); x += p.sample) {
            for (int y = 0; y < turned.height(); y += p.sample) {
                const double m =
                    means.mean(x - p.oversample, y - p.oversample, x + p.sample + p.oversample,
                               y + p.sample + p.oversample);
                const double d = std::sqrt((p.black ? 255 - m : m) / 255.0);
                const double e = 0.5 * (1 - d);
                const double size = p.sample * d * p.scale;
                if (!(size > 0))
                    continue;
                const double x0 = (x + e) * p.scale, y0 = (y + e) * p.scale;
                if (p.sample * p.scale <= small_cell) {
                    fill_small_disc(canvas, x0 + size / 2, y0 + size / 2, size / 2,
                                    p.black ? 0 : 255);
                    continue;
                }
                const cv::Point centre(static_cast<int>(std::lround((x0 + size / 2) * unit)),
                                       static_cast<int>(std::lround((y0 + size / 2) * unit)));
                const int axis = static_cast<int>(std::lround(size / 2 * unit));
                cv::ellipse(canvas, centre, cv::Size(axis, axis), 0, 0, 360, ink, cv::FILLED,
                            cv::LINE_8, shift);
            }
        }
    }
    const image::Image centre = turned_back_centre(
        image::Image::from_pixels(canvas, image::Mode::grey), p.angle,
        static_cast<int>(std::lround(w * p.scale)), static_cast<int>(std::lround(h * p.scale)));
    image::Image out = image::resample(centre, w, h, image::Resampling::box);
    out.set_dpi(picture.dpi());
    return out;
}

} // namespace vantrel::planning
