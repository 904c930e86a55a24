#pragma once
// The raster plotter turns a pixel array into the stream of moves a raster engraving head makes:
// lines back and forth, empty lines jumped over, runs of equal value as one point, a little
// overscan past the line ends. Every interpreter reads the same stream: a point (x, y, value)
// says "move to (x, y) applying value"; value 0 is travel or a run of skip pixels.
//
// Pixel model of the stream: moving right from u to u + 1 works pixel u, moving left from u to
// u - 1 works pixel u. So a run of pixels [a, b] going right ends at b + 1, and going left at
// a - 1; each line's sweep runs at least one step past its last worked pixel, or that pixel
// would never be worked.
//
// Positions are scene units (1/1000 inch): offset + pixel position x step. They may lie up to
// overscan + 1 pixels outside the image.
#include "kernel/base/generator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

namespace vantrel::planning {

// Traversal flags; several names share 0, the default of their pair.
inline constexpr int X_AXIS = 0;
inline constexpr int TOP = 0;
inline constexpr int LEFT = 0;
inline constexpr int BIDIRECTIONAL = 0;
inline constexpr int Y_AXIS = 1;
inline constexpr int BOTTOM = 2;
inline constexpr int RIGHT = 4;
// Carried for the callers; the traversal itself always alternates direction.
inline constexpr int UNIDIRECTIONAL = 8;

// Typed read access to raw pixels, column x and row y. Whole rows and columns are read at once
// so that a line costs one virtual call, not one per pixel.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Only called inside the image.
    virtual std::int32_t pixel(int x, int y) const = 0;
    // Columns 0 .. out.size() - 1 of row y; the default reads pixel by pixel.
    virtual void read_row(int y, std::span<std::int32_t> out) const;
    // Rows 0 .. out.size() - 1 of column x.
    virtual void read_column(int x, std::span<std::int32_t> out) const;
};

// Turns a raw pixel into the value compared with the skip pixel and yielded.
using PixelFilter = std::function<double(std::int32_t)>;

struct RasterPoint {
    int x = 0;
    int y = 0;
    double value = 0.0;
    friend bool operator==(const RasterPoint&, const RasterPoint&) = default;
};

// Scene units, or a text "N%" of the line length.
using Overscan = std::variant<double, std::string>;

struct InitialDirection {
    bool start_right = false;
    bool start_bottom = false;
    bool x_lines = true; // lines run along x
    bool y_lines = false;
    friend bool operator==(const InitialDirection&, const InitialDirection&) = default;
};

class RasterPlotter : public std::enable_shared_from_this<RasterPlotter> {
public:
    // `width` and `height` may not exceed the source's size. `offset_x`, `offset_y` are cut
    // toward zero. `step` is scene units per pixel, a whole number of at least 1. An overscan
    // below 0 counts as 0. Throws
    // std::invalid_argument for an overscan text that is not "N%", a step below 1, a size
    // past the source, offsets and overscan that are not finite, or a raster whose positions
    // would pass the range of scene coordinates.
    RasterPlotter(std::shared_ptr<const PixelSource> data, int width, int height, int traversal = 0,
                  double skip_pixel = 0.0, const Overscan& overscan = 0.0, double offset_x = 0.0,
                  double offset_y = 0.0, int step = 1, PixelFilter filter = {},
                  PixelFilter alt_filter = {});

    // The lazy stream of points; nothing when no pixel is worked. The stream owns the plotter
    // (this one when it is held by a shared_ptr, else a copy), so it outlives its caller's.
    Generator<RasterPoint> plot() const;

    // The first worked pixel, in pixels; nothing when every pixel is skipped.
    std::optional<std::pair<int, int>> initial_position() const { return initial_; }
    // The first worked pixel in scene units; the offset when there is none.
    std::pair<int, int> initial_position_in_scene() const;
    InitialDirection initial_direction() const;

    // The filtered pixel; std::out_of_range outside the image.
    double px(int x, int y) const;

    // The smallest / largest position on the line whose pixel differs from the skip pixel.
    std::optional<int> leftmost_not_equal(int y) const;
    std::optional<int> rightmost_not_equal(int y) const;
    std::optional<int> topmost_not_equal(int x) const;
    std::optional<int> bottommost_not_equal(int x) const;

    // Where the run starting at x (or y) ends, with the rules for positions at and past the
    // edges that let a run reaching an edge end one step outside it.
    int nextcolor_right(int x, int y, int default_value) const;
    int nextcolor_left(int x, int y, int default_value) const;
    int nextcolor_bottom(int x, int y, int default_value) const;
    int nextcolor_top(int x, int y, int default_value) const;

    // From row y (column x) on, stepping by dy (dx), the first line holding a worked pixel and
    // that line's extreme on the side asked for, as (x, y); nothing once the stepping leaves
    // the image. A step of 0 looks at the one line.
    std::optional<std::pair<int, int>> calculate_next_horizontal_pixel(int y, int dy,
                                                                       bool rightside) const;
    std::optional<std::pair<int, int>> calculate_next_vertical_pixel(int x, int dx,
                                                                     bool bottomside) const;
    std::optional<std::pair<int, int>> calculate_first_pixel() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int traversal() const { return traversal_; }
    double skip_pixel() const { return skip_pixel_; }
    // In pixels.
    int overscan() const { return overscan_; }
    int offset_x() const { return offset_x_; }
    int offset_y() const { return offset_y_; }
    int step() const { return step_; }
    const PixelFilter& filter() const { return filter_; }
    const PixelFilter& alt_filter() const { return alt_filter_; }
    const std::shared_ptr<const PixelSource>& data() const { return data_; }

private:
    friend class RasterLine;
    static Generator<RasterPoint> stream(std::shared_ptr<const RasterPlotter> self);
    double filtered(std::int32_t raw) const { return filter_ ? filter_(raw) : raw; }

    std::shared_ptr<const PixelSource> data_;
    int width_;
    int height_;
    int traversal_;
    double skip_pixel_;
    int overscan_ = 0;
    int offset_x_ = 0;
    int offset_y_ = 0;
    int step_;
    PixelFilter filter_;
    PixelFilter alt_filter_;
    std::optional<std::pair<int, int>> initial_;
};

} // namespace vantrel::planning
