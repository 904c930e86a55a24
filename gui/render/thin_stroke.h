#pragma once
// Thin solid strokes painted straight into a picture of premultiplied 32-bit pixels: a large
// design's many small paths at an overview zoom, where a general stroker spends its time on
// set-up per path rather than on pixels. Each pixel gets the area of it the stroke covers, as
// a general stroker's smoothing gives it: the band of the pen's width about each segment, cut
// square at the segment's ends (butt ends). Where a path's own pieces meet, a pixel is
// painted once, not once per piece. Corners are not mitred: the tip of a sharp one is a pixel
// or so shorter than a general stroker draws it.
// A long path's work goes with the pixels it covers, not with the box around it.
#include "platform/geom/point.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::gui {

// The widest pen (pixels) drawn here; wider ones show their joins and ends, which this does
// not draw as a general stroker does.
inline constexpr double thin_stroke_limit = 1.5;

// Rows first_row .. end_row - 1 of a picture of width x height pixels 0xAARRGGBB with
// premultiplied alpha; stride is the pixels from one row to the next. An opaque picture
// (no alpha of its own) keeps every pixel opaque.
struct PixelRows {
    std::uint32_t* pixels = nullptr; // row 0
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    int first_row = 0, end_row = 0;
    bool opaque = false;
};

class ThinStroke {
public:
    // Starts an empty path for a pen of width pixels (more than 0, at most thin_stroke_limit);
    // curves are flattened to within tolerance pixels.
    void reset(double width, double tolerance);
    // The path in the picture's pixels: x right, y down.
    void move_to(geom::Point p);
    void line_to(geom::Point p);
    void curve_to(geom::Point control1, geom::Point control2, geom::Point end);
    void close();
    // Paints the path over the rows in colour (premultiplied 0xAARRGGBB).
    void paint(const PixelRows& rows, std::uint32_t colour) const;

private:
    struct Segment {
        geom::Point a, b;
    };
    // The area of a pixel covered, in 1/65536 of the pixel: whole numbers, so that a pixel's
    // sum comes out the same in whatever order its parts are found.
    struct Cover {
        // The row in the high half, the column in the low one shifted by one, and below it
        // whether the piece runs across; both from the path's box.
        std::uint64_t pixel;
        std::uint32_t area;
    };
    // Calls sink(x, y, across, area) for each pixel of the rows the segment covers a part of;
    // across tells a piece that runs more across than up and down.
    // The segment from the current point to p, the path being open.
    void add_point(geom::Point p);
    template <class Sink>
    void each_cover(const Segment& s, const PixelRows& rows, Sink&& sink) const;

    double width_ = 1.0, tolerance_ = 0.1;
    std::vector<Segment> segments_;
    geom::Point start_, current_;
    bool open_ = false;
    mutable std::vector<std::uint32_t> box_;
    mutable std::vector<Cover> covers_, by_row_;
    // A long path's parts by row: where each row's begin in by_row_, and the columns of the
    // row being added up.
    mutable std::vector<std::size_t> row_start_, row_next_;
    mutable std::vector<std::uint32_t> touched_;
};

} // namespace vantrel::gui
