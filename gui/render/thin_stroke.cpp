#include "gui/render/thin_stroke.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VANTREL_THIN_STROKE_SSE2 1
#endif

namespace vantrel::gui {

namespace {

#ifndef VANTREL_THIN_STROKE_SSE2
// The integral of clamp(u, 0, 1) from 0 to u.
[[gnu::always_inline]] inline double ramp_area(double u) {
    if (u <= 0)
        return 0;
    return u <= 1 ? u * u / 2 : u - 0.5;
}

// The mean length of [c - h, c + h] inside [0, 1] while the band's centre c runs evenly over
// [c0, c1] (relative to the pixel's near edge): the covered part of one pixel of a column the
// segment crosses, per unit of the column's width.
// Inlined: it runs for every pixel a piece covers, and a call costs as much as its sums.
[[gnu::always_inline]] inline double band_overlap(double c0, double c1, double h) {
    if (c1 - c0 < 1e-4) {
        const double c = (c0 + c1) / 2;
        return std::clamp(c + h, 0.0, 1.0) - std::clamp(c - h, 0.0, 1.0);
    }
    return (ramp_area(c1 + h) - ramp_area(c0 + h) - ramp_area(c1 - h) + ramp_area(c0 - h)) /
           (c1 - c0);
}

#else
// band_overlap for two pixels at once, by the same sums in the same order: each lane comes out
// bit for bit as the scalar one. Both sides of every choice are worked out and one is kept,
// since which side a pixel takes changes from one pixel to the next and a guess at it is
// mostly wrong.
[[gnu::always_inline]] inline __m128d ramp_area2(__m128d u) {
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d inner = _mm_mul_pd(_mm_mul_pd(u, u), _mm_set1_pd(0.5));
    const __m128d outer = _mm_sub_pd(u, _mm_set1_pd(0.5));
    const __m128d within = _mm_cmple_pd(u, one);
    const __m128d ramp = _mm_or_pd(_mm_and_pd(within, inner), _mm_andnot_pd(within, outer));
    return _mm_andnot_pd(_mm_cmple_pd(u, zero), ramp);
}

[[gnu::always_inline]] inline __m128d band_overlap2(__m128d c0, __m128d c1, __m128d h) {
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d run = _mm_sub_pd(c1, c0);
    // The sign of a zero may differ from std::clamp's, which no sum below can tell.
    const __m128d c = _mm_mul_pd(_mm_add_pd(c0, c1), _mm_set1_pd(0.5));
    const __m128d still = _mm_sub_pd(_mm_min_pd(_mm_max_pd(_mm_add_pd(c, h), zero), one),
                                     _mm_min_pd(_mm_max_pd(_mm_sub_pd(c, h), zero), one));
    const __m128d sum = _mm_add_pd(
        _mm_sub_pd(_mm_sub_pd(ramp_area2(_mm_add_pd(c1, h)), ramp_area2(_mm_add_pd(c0, h))),
                   ramp_area2(_mm_sub_pd(c1, h))),
        ramp_area2(_mm_sub_pd(c0, h)));
    const __m128d moving = _mm_div_pd(sum, run);
    const __m128d short_run = _mm_cmplt_pd(run, _mm_set1_pd(1e-4));
    return _mm_or_pd(_mm_and_pd(short_run, still), _mm_andnot_pd(short_run, moving));
}
#endif

bool finite(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

void ThinStroke::reset(double width, double tolerance) {
    width_ = width;
    tolerance_ = tolerance > 0 ? tolerance : 0.1;
    segments_.clear();
    open_ = false;
}

void ThinStroke::move_to(geom::Point p) {
    start_ = current_ = p;
    open_ = true;
}

void ThinStroke::line_to(geom::Point p) {
    if (!open_)
        move_to(p);
    add_point(p);
}

inline void ThinStroke::add_point(geom::Point p) {
    if (p.x != current_.x || p.y != current_.y)
        segments_.push_back({current_, p});
    current_ = p;
}

void ThinStroke::curve_to(geom::Point control1, geom::Point control2, geom::Point end) {
    if (!open_)
        move_to(control1);
    const geom::Point p0 = current_;
    // Even steps, enough of them that no chord strays further than the tolerance: the chord of
    // a step of 1/n strays at most 3/4 * d / n^2, d the larger second difference of the points.
    const double x1 = p0.x - 2 * control1.x + control2.x, y1 = p0.y - 2 * control1.y + control2.y;
    const double x2 = control1.x - 2 * control2.x + end.x, y2 = control1.y - 2 * control2.y + end.y;
    double d = std::sqrt(std::max(x1 * x1 + y1 * y1, x2 * x2 + y2 * y2));
    // Squares past the largest number: hypot does without them, at several times the cost.
    if (!std::isfinite(d))
        d = std::max(std::hypot(x1, y1), std::hypot(x2, y2));
    if (!std::isfinite(d)) {
        // A curve through a point that is no place draws nothing; the path goes on from its end.
        current_ = end;
        return;
    }
    const int n =
        static_cast<int>(std::clamp(std::ceil(std::sqrt(0.75 * d / tolerance_)), 1.0, 10'000.0));
    for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        add_point({a * p0.x + b * control1.x + c * control2.x + e * end.x,
                   a * p0.y + b * control1.y + c * control2.y + e * end.y});
    }
    add_point(end);
}

void ThinStroke::close() {
    if (!open_)
        return;
    line_to(start_);
    current_ = start_;
}

namespace {

// A segment's pieces one column (or row) of the major axis at a time, for one major axis: the
// axis is fixed at compile time, so that the per-pixel loop has no turn to take on it.
template <bool XMajor, class Sink>
void cover_along(geom::Point a, geom::Point b, double width, const PixelRows& rows, Sink&& sink) {
    const auto major = [](geom::Point p) { return XMajor ? p.x : p.y; };
    const auto minor = [](geom::Point p) { return XMajor ? p.y : p.x; };
    if (major(a) > major(b))
        std::swap(a, b);
    const double run = major(b) - major(a);
    if (!(run > 0))
        return;
    const double slope = (minor(b) - minor(a)) / run;
    // Across the major axis the band is wider than the pen by the slope.
    const double h = width * std::sqrt(1 + slope * slope) / 2;
    const int columns[2] = {0, rows.width}, lines[2] = {rows.first_row, rows.end_row};
    const int* major_range = XMajor ? columns : lines;
    const int* minor_range = XMajor ? lines : columns;
    // Clamped to the rows before they become whole numbers, so no distance overflows them.
    const auto whole = [](double v, const int* range) {
        return static_cast<int>(std::clamp(std::floor(v), range[0] - 1.0, range[1] + 0.0));
    };
    const int from = std::max(major_range[0], whole(major(a), major_range));
    const int to = std::min(major_range[1] - 1, whole(major(b), major_range));
    for (int i = from; i <= to; ++i) {
        const double lo = std::max(major(a), double(i)), hi = std::min(major(b), i + 1.0);
        const double part = hi - lo;
        if (!(part > 0))
            continue;
        const double ca = minor(a) + (lo - major(a)) * slope;
        const double cb = minor(a) + (hi - major(a)) * slope;
        const double c0 = std::min(ca, cb), c1 = std::max(ca, cb);
        const int j_from = std::max(minor_range[0], whole(c0 - h, minor_range));
        const int j_to = std::min(minor_range[1] - 1, whole(c1 + h, minor_range));
        const auto emit = [&](int j, double covered) {
            if (covered >= 0.5 / 65536)
                sink(XMajor ? i : j, XMajor ? j : i, XMajor,
                     static_cast<std::uint32_t>(covered * 65536.0 + 0.5));
        };
#ifdef VANTREL_THIN_STROKE_SSE2
        // Two pixels at a time; a lane past the last pixel is worked out and dropped.
        const __m128d start = _mm_set1_pd(c0), end = _mm_set1_pd(c1), half = _mm_set1_pd(h),
                      length = _mm_set1_pd(part);
        for (int j = j_from; j <= j_to; j += 2) {
            const __m128d at = _mm_set_pd(j + 1.0, j);
            double covered[2];
            _mm_storeu_pd(covered, _mm_mul_pd(length, band_overlap2(_mm_sub_pd(start, at),
                                                                    _mm_sub_pd(end, at), half)));
            emit(j, covered[0]);
            if (j < j_to)
                emit(j + 1, covered[1]);
        }
#else
        for (int j = j_from; j <= j_to; ++j)
            emit(j, part * band_overlap(c0 - j, c1 - j, h));
#endif
    }
}

} // namespace

template <class Sink>
void ThinStroke::each_cover(const Segment& s, const PixelRows& rows, Sink&& sink) const {
    if (!finite(s.a) || !finite(s.b))
        return;
    // Along the major axis the segment is cut into one piece per pixel column (or row); each
    // piece covers its column's pixels by the band about its centre line.
    if (std::abs(s.b.x - s.a.x) >= std::abs(s.b.y - s.a.y))
        cover_along<true>(s.a, s.b, width_, rows, sink);
    else
        cover_along<false>(s.a, s.b, width_, rows, sink);
}

namespace {

// Paints colour over the pixel by area (1/65536 of the pixel, more is the whole pixel): each
// channel becomes source * c + under * (1 - alpha * c), in 1/256 steps, two channels at a
// time (a premultiplied source keeps each sum within 16 bits).
[[gnu::always_inline]] inline void blend(std::uint32_t& pixel, std::uint32_t colour,
                                         std::uint32_t area, bool opaque) {
    const std::uint32_t c = (std::min<std::uint32_t>(area, 65536) + 128) >> 8;
    const std::uint32_t keep = 256 - ((colour >> 24) * c + 127) / 255;
    const std::uint32_t red_blue =
        (((colour & 0xff00ffu) * c + (pixel & 0xff00ffu) * keep + 0x800080u) >> 8) & 0xff00ffu;
    const std::uint32_t alpha_green =
        (((colour >> 8) & 0xff00ffu) * c + ((pixel >> 8) & 0xff00ffu) * keep + 0x800080u) &
        0xff00ff00u;
    pixel = red_blue | alpha_green | (opaque ? 0xff000000u : 0u);
}

// The most pixels of the box a path is kept in before its covered pixels are kept in a list.
constexpr double max_box = 4096;

} // namespace

void ThinStroke::paint(const PixelRows& rows, std::uint32_t colour) const {
    double min_x = HUGE_VAL, min_y = HUGE_VAL, max_x = -HUGE_VAL, max_y = -HUGE_VAL;
    for (const Segment& s : segments_)
        for (const geom::Point& p : {s.a, s.b})
            if (finite(p)) {
                min_x = std::min(min_x, p.x);
                max_x = std::max(max_x, p.x);
                min_y = std::min(min_y, p.y);
                max_y = std::max(max_y, p.y);
            }
    // A piece's band reaches at most half the pen times the square root of 2 across its
    // major axis (its slope is at most 1): the box ends one pixel past that reach.
    const double reach = width_ * 0.70711 + 1e-3;
    const double left = std::max(0.0, std::floor(min_x - reach));
    const double right = std::min<double>(rows.width, std::floor(max_x + reach) + 1);
    const double top = std::max<double>(rows.first_row, std::floor(min_y - reach));
    const double bottom = std::min<double>(rows.end_row, std::floor(max_y + reach) + 1);
    if (!(left < right && top < bottom))
        return;
    const auto pixel_at = [&rows](int x, int y) -> std::uint32_t& {
        return rows.pixels[static_cast<std::ptrdiff_t>(y) * rows.stride + x];
    };
    // A small path (most of a large design's) keeps its areas in a box of its own; a long one
    // in a list of the pixels it covers, row by row. A pixel's parts are added up apart for
    // the pieces that run across and those that run up and down, and the larger sum is taken:
    // where a path turns, the pieces on both sides of the corner cover the same pixels.
    if ((right - left) * (bottom - top) <= max_box) {
        const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
        const int columns = static_cast<int>(right) - x0, lines = static_cast<int>(bottom) - y0;
        // The picture's rows are fetched while the areas are worked out: most of the time of a
        // small path is otherwise spent waiting for them.
        for (int y = y0; y < y0 + lines; ++y) {
            __builtin_prefetch(&pixel_at(x0, y), 1);
            __builtin_prefetch(&pixel_at(x0 + columns - 1, y), 1);
        }
        // The box is left all zeros by every paint, so only a larger one is cleared here.
        const std::size_t need = 2 * static_cast<std::size_t>(columns) * lines;
        if (box_.size() < need)
            box_.assign(need, 0);
        for (const Segment& s : segments_)
            each_cover(s, rows, [&](int x, int y, bool x_major, std::uint32_t area) {
                const unsigned bx = static_cast<unsigned>(x - x0),
                               by = static_cast<unsigned>(y - y0);
                if (bx < static_cast<unsigned>(columns) && by < static_cast<unsigned>(lines))
                    box_[2 * (static_cast<std::size_t>(by) * columns + bx) + x_major] += area;
            });
        for (int y = 0; y < lines; ++y) {
            std::uint32_t* areas = box_.data() + 2 * static_cast<std::size_t>(y) * columns;
            for (int x = 0; x < columns; ++x)
                if (const std::uint32_t area = std::max(areas[2 * x], areas[2 * x + 1])) {
                    blend(pixel_at(x0 + x, y0 + y), colour, area, rows.opaque);
                    areas[2 * x] = areas[2 * x + 1] = 0;
                }
        }
        return;
    }
    // A long path (a grid across the picture) covers few of its box's pixels: its parts are
    // put in rows by a counting sort and added up one row at a time, each pixel blended once.
    const int y0 = static_cast<int>(top), lines = static_cast<int>(bottom) - y0;
    const int x0 = static_cast<int>(left), columns = static_cast<int>(right) - x0;
    covers_.clear();
    for (const Segment& s : segments_)
        each_cover(s, rows, [&](int x, int y, bool x_major, std::uint32_t area) {
            if (x >= x0 && x < x0 + columns && y >= y0 && y < y0 + lines)
                covers_.push_back({static_cast<std::uint64_t>(y - y0) << 32 |
                                       static_cast<std::uint64_t>(x - x0) << 1 | x_major,
                                   area});
        });
    row_start_.assign(static_cast<std::size_t>(lines) + 1, 0);
    for (const Cover& c : covers_)
        ++row_start_[(c.pixel >> 32) + 1];
    for (int y = 0; y < lines; ++y)
        row_start_[y + 1] += row_start_[y];
    by_row_.resize(covers_.size());
    {
        std::vector<std::size_t>& next = row_next_;
        next.assign(row_start_.begin(), row_start_.end() - 1);
        for (const Cover& c : covers_)
            by_row_[next[c.pixel >> 32]++] = c;
    }
    box_.assign(2 * static_cast<std::size_t>(columns), 0);
    for (int y = 0; y < lines; ++y) {
        touched_.clear();
        for (std::size_t k = row_start_[y]; k < row_start_[y + 1]; ++k) {
            const std::uint32_t x = static_cast<std::uint32_t>(by_row_[k].pixel) >> 1;
            std::uint32_t* areas = box_.data() + 2 * static_cast<std::size_t>(x);
            if (areas[0] == 0 && areas[1] == 0)
                touched_.push_back(x);
            areas[by_row_[k].pixel & 1] += by_row_[k].area;
        }
        for (const std::uint32_t x : touched_) {
            std::uint32_t* areas = box_.data() + 2 * static_cast<std::size_t>(x);
            blend(pixel_at(x0 + static_cast<int>(x), y0 + y), colour, std::max(areas[0], areas[1]),
                  rows.opaque);
            areas[0] = areas[1] = 0;
        }
    }
}

} // namespace vantrel::gui
