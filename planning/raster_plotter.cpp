/*
 * Turns a pixel source into a back-and-forth stream of RasterPoint events: from the first worked
 * pixel the traversal bits pick, each line is swept in runs of equal filtered value, the sweep
 * reverses at each later line with a worked pixel, and lines with none are skipped. The
 * constructor validates size, overscan and offsets and finds the first pixel once; plot gives the
 * coroutine its own shared owner. The per-pixel queries read through px on every call, while the
 * stream reads each line once into a RasterLine buffer.
 */
#include "planning/raster_plotter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace vantrel::planning {

// Reads one pixel at a time; the size of out sets how many pixels of row y are read.
void PixelSource::read_row(int y, std::span<std::int32_t> out) const {
    for (std::size_t x = 0; x < out.size(); ++x)
        out[x] = pixel(static_cast<int>(x), y);
}

void PixelSource::read_column(int x, std::span<std::int32_t> out) const {
    for (std::size_t y = 0; y < out.size(); ++y)
        out[y] = pixel(x, static_cast<int>(y));
}

namespace {

// The line rules below are written once along a line of `length` positions, `at(u)` giving
// the filtered pixel at u; rows and columns, direct reads and cached lines all use them.

template <class At> std::optional<int> first_worked(const At& at, int length, double skip) {
    // Nothing when every position equals skip or the line is empty.
    for (int u = 0; u < length; ++u)
        if (at(u) != skip)
            return u;
    return std::nullopt;
}

template <class At> std::optional<int> last_worked(const At& at, int length, double skip) {
    for (int u = length - 1; u >= 0; --u)
        if (at(u) != skip)
            return u;
    return std::nullopt;
}

// nextcolor_right / nextcolor_bottom.
template <class At> int run_end_forward(const At& at, int length, int u, int fallback) {
    // Edge rules let a sweep enter from outside the line: a position left of -1 jumps to -1, -1 to
    // 0, and the last pixel to one past the end; beyond the end the fallback is returned. Inside,
    // the next position of a different value is returned, or length - 1 when the run reaches the
    // end: values 5 5 7 give 2 from 0, and 3 from 2.
    if (u < -1)
        return -1;
    if (u == -1)
        return 0;
    if (u == length - 1)
        return length;
    if (u >= length)
        return fallback;
    const double value = at(u);
    for (int i = u + 1; i < length; ++i)
        if (at(i) != value)
            return i;
    return length - 1;
}

// nextcolor_left / nextcolor_top.
template <class At> int run_end_backward(const At& at, int length, int u, int fallback) {
    // Mirror of run_end_forward with the fallback before the line: 0 goes to -1, length to length
    // - 1, past length to length, and a run reaching the start ends at 0.
    if (u <= -1)
        return fallback;
    if (u == 0)
        return -1;
    if (u == length)
        return length - 1;
    if (u > length)
        return length;
    const double value = at(u);
    for (int i = u - 1; i >= 0; --i)
        if (at(i) != value)
            return i;
    return 0;
}

int overscan_pixels(const Overscan& overscan, int line_length, int step) {
    double amount = 0.0;
    if (const double* number = std::get_if<double>(&overscan)) {
        amount = *number;
    } else {
        const std::string& text = std::get<std::string>(overscan);
        const char* begin = text.data();
        const char* end = begin + text.size();
        double percent = 0.0;
        // The text must be a number followed by exactly one trailing %; "10%" of a 200-pixel line
        // at step 2 gives 20 / 2 = 10 pixels.
        const auto [stop, error] = std::from_chars(begin, end, percent);
        if (error != std::errc() || text.size() < 2 || stop != end - 1 || *stop != '%')
            throw std::invalid_argument("Overscan \"" + text +
                                        "\" is neither a number nor a percentage such as "
                                        "\"10%\"");
        amount = percent / 100.0 * line_length;
    }
    const double pixels = std::nearbyint(amount / step);
    // The range is checked before the cast to int, which is undefined for values outside int's
    // range.
    if (!std::isfinite(pixels) || std::abs(pixels) > 1e9)
        throw std::invalid_argument("Overscan out of range");
    // A negative overscan would end sweeps before their last worked pixels.
    return std::max(0, static_cast<int>(pixels));
}

int whole_offset(double offset) {
    if (!std::isfinite(offset) || std::abs(offset) > 2e9)
        throw std::invalid_argument("Raster offset out of range");
    return static_cast<int>(std::trunc(offset));
}

} // namespace

// One line of filtered pixels, read whole: the stream reads each line once.
class RasterLine {
public:
    // Buffers are sized once to a column's or a row's length and reused by every load.
    RasterLine(const RasterPlotter& plotter, bool vertical)
        : plotter_(&plotter)
        , vertical_(vertical)
        , raw_(static_cast<std::size_t>(vertical ? plotter.height_ : plotter.width_))
        , values_(raw_.size()) {}

    void load(int index) {
        if (vertical_)
            plotter_->data_->read_column(index, raw_);
        else
            plotter_->data_->read_row(index, raw_);
        // Without a filter the raw integers are widened to doubles unchanged.
        if (const PixelFilter& filter = plotter_->filter_)
            std::transform(raw_.begin(), raw_.end(), values_.begin(),
                           [&filter](std::int32_t raw) { return filter(raw); });
        else
            std::copy(raw_.begin(), raw_.end(), values_.begin());
    }
    int length() const { return static_cast<int>(values_.size()); }
    double operator()(int u) const { return values_[static_cast<std::size_t>(u)]; }

private:
    const RasterPlotter* plotter_;
    bool vertical_;
    std::vector<std::int32_t> raw_;
    std::vector<double> values_;
};

RasterPlotter::RasterPlotter(std::shared_ptr<const PixelSource> data, int width, int height,
                             int traversal, double skip_pixel, const Overscan& overscan,
                             double offset_x, double offset_y, int step, PixelFilter filter,
                             PixelFilter alt_filter)
    : data_(std::move(data))
    , width_(width)
    , height_(height)
    , traversal_(traversal)
    , skip_pixel_(skip_pixel)
    , step_(step)
    , filter_(std::move(filter))
    , alt_filter_(std::move(alt_filter)) {
    if (width_ < 0 || height_ < 0)
        throw std::invalid_argument("A raster cannot have a negative size");
    // Pixel data is required only when both sides are positive, so an empty raster may have none.
    if (width_ > 0 && height_ > 0 &&
        (!data_ || width_ > data_->width() || height_ > data_->height()))
        throw std::invalid_argument("The raster is larger than its pixel data");
    if (step_ < 1)
        throw std::invalid_argument("The raster step must be a whole number of at least 1");
    // Overscan is measured against the line length of the chosen traversal: height for column
    // sweeps, width for row sweeps.
    overscan_ = overscan_pixels(overscan, (traversal_ & Y_AXIS) ? height_ : width_, step_);
    offset_x_ = whole_offset(offset_x);
    offset_y_ = whole_offset(offset_y);
    // Every position of the stream, overscan included, must be a scene coordinate.
    const std::int64_t reach =
        (std::int64_t{std::max(width_, height_)} + overscan_ + 2) * step_ +
        std::max(std::abs(std::int64_t{offset_x_}), std::abs(std::int64_t{offset_y_}));
    // Computed in 64 bits so the check itself cannot overflow; the + 2 leaves room for a step
    // beyond each end of a line.
    if (reach > std::numeric_limits<int>::max())
        throw std::invalid_argument("The raster does not fit in scene coordinates");
    // Nothing when no pixel differs from skip_pixel_, and the stream is then empty.
    initial_ = calculate_first_pixel();
}

std::pair<int, int> RasterPlotter::initial_position_in_scene() const {
    // Without a worked pixel the start is the bare offset.
    if (!initial_)
        return {offset_x_, offset_y_};
    return {offset_x_ + initial_->first * step_, offset_y_ + initial_->second * step_};
}

InitialDirection RasterPlotter::initial_direction() const {
    return {(traversal_ & RIGHT) != 0, (traversal_ & BOTTOM) != 0, (traversal_ & Y_AXIS) == 0,
            (traversal_ & Y_AXIS) != 0};
}

double RasterPlotter::px(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the raster");
    return filtered(data_->pixel(x, y));
}

std::optional<int> RasterPlotter::leftmost_not_equal(int y) const {
    if (y < 0 || y >= height_)
        return std::nullopt;
    return first_worked([&](int x) { return px(x, y); }, width_, skip_pixel_);
}

std::optional<int> RasterPlotter::rightmost_not_equal(int y) const {
    if (y < 0 || y >= height_)
        return std::nullopt;
    return last_worked([&](int x) { return px(x, y); }, width_, skip_pixel_);
}

std::optional<int> RasterPlotter::topmost_not_equal(int x) const {
    if (x < 0 || x >= width_)
        return std::nullopt;
    return first_worked([&](int y) { return px(x, y); }, height_, skip_pixel_);
}

std::optional<int> RasterPlotter::bottommost_not_equal(int x) const {
    if (x < 0 || x >= width_)
        return std::nullopt;
    return last_worked([&](int y) { return px(x, y); }, height_, skip_pixel_);
}

int RasterPlotter::nextcolor_right(int x, int y, int default_value) const {
    // The same edge rules as the stream, but every pixel read goes through px to the source.
    return run_end_forward([&](int u) { return px(u, y); }, width_, x, default_value);
}

int RasterPlotter::nextcolor_left(int x, int y, int default_value) const {
    return run_end_backward([&](int u) { return px(u, y); }, width_, x, default_value);
}

int RasterPlotter::nextcolor_bottom(int x, int y, int default_value) const {
    return run_end_forward([&](int u) { return px(x, u); }, height_, y, default_value);
}

int RasterPlotter::nextcolor_top(int x, int y, int default_value) const {
    return run_end_backward([&](int u) { return px(x, u); }, height_, y, default_value);
}

std::optional<std::pair<int, int>>
RasterPlotter::calculate_next_horizontal_pixel(int y, int dy, bool rightside) const {
    // Steps from line y by dy until a line has a worked pixel; a dy of 0 checks only line y.
    for (; y >= 0 && y < height_; y += dy) {
        if (const auto x = rightside ? rightmost_not_equal(y) : leftmost_not_equal(y))
            return std::pair{*x, y};
        if (dy == 0)
            break;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>>
RasterPlotter::calculate_next_vertical_pixel(int x, int dx, bool bottomside) const {
    for (; x >= 0 && x < width_; x += dx) {
        if (const auto y = bottomside ? bottommost_not_equal(x) : topmost_not_equal(x))
            return std::pair{x, *y};
        if (dx == 0)
            break;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> RasterPlotter::calculate_first_pixel() const {
    const bool bottom = traversal_ & BOTTOM, right = traversal_ & RIGHT;
    if (traversal_ & Y_AXIS)
        return calculate_next_vertical_pixel(right ? width_ - 1 : 0, right ? -1 : 1, bottom);
    return calculate_next_horizontal_pixel(bottom ? height_ - 1 : 0, bottom ? -1 : 1, right);
}

Generator<RasterPoint> RasterPlotter::plot() const {
    // Reuses an existing shared owner when there is one, otherwise copies the plotter, so the
    // coroutine never depends on the caller's object staying alive.
    std::shared_ptr<const RasterPlotter> self = weak_from_this().lock();
    if (!self)
        self = std::make_shared<const RasterPlotter>(*this);
    return stream(std::move(self));
}

// Written once along lines: u is the position along a line, v the line's index. For x lines
// (u, v) is (x, y); for y lines it is (y, x), and BOTTOM and RIGHT swap their roles.
Generator<RasterPoint> RasterPlotter::stream(std::shared_ptr<const RasterPlotter> self) {
    const RasterPlotter& plotter = *self;
    // With no worked pixel not even the start point is yielded.
    if (!plotter.initial_)
        co_return;
    const bool vertical = plotter.traversal_ & Y_AXIS;
    const bool start_far_on_line = plotter.traversal_ & (vertical ? BOTTOM : RIGHT);
    const bool start_far_line = plotter.traversal_ & (vertical ? RIGHT : BOTTOM);
    const int line_count = vertical ? plotter.width_ : plotter.height_;
    const int overscan = plotter.overscan_;
    const double skip = plotter.skip_pixel_;
    const int dv = start_far_line ? -1 : 1;
    int du = start_far_on_line ? -1 : 1;
    // For column sweeps initial_ still holds (x, y), so u takes y and v takes x.
    int u = vertical ? plotter.initial_->second : plotter.initial_->first;
    int v = vertical ? plotter.initial_->first : plotter.initial_->second;

    // Maps (along, line) back to (x, y), then to scene units as offset plus position times step: x
    // = 3 at step 2 and offset 10 gives 16.
    auto point = [&](int along, int line, double value) {
        const int x = vertical ? line : along, y = vertical ? along : line;
        return RasterPoint{plotter.offset_x_ + x * plotter.step_,
                           plotter.offset_y_ + y * plotter.step_, value};
    };

    RasterLine current(plotter, vertical), next(plotter, vertical);
    const int length = current.length();
    current.load(v);
    // The first event is a zero-valued move to the start pixel.
    co_yield point(u, v, 0.0);
    while (v >= 0 && v < line_count) {
        const int lower_pixel = first_worked(current, length, skip).value_or(u);
        const int upper_pixel = last_worked(current, length, skip).value_or(u);

        // The next worked line, with its extreme on the side this sweep ends at.
        std::optional<int> next_v, next_u;
        // Lines with no worked pixel are skipped; the line found stays loaded in next and is
        // swapped in at the end, so it is not read again.
        for (int line = v + dv; line >= 0 && line < line_count; line += dv) {
            next.load(line);
            // A forward sweep ends on the high side, so the next line's last worked pixel matters;
            // a backward sweep needs its first.
            next_u = du > 0 ? last_worked(next, length, skip) : first_worked(next, length, skip);
            if (next_u) {
                next_v = line;
                break;
            }
        }

        // One step past the extreme worked pixel, so that pixel is worked too.
        int upper = upper_pixel + 1, lower = lower_pixel - 1;
        // Widened to the next line's extreme so the step between lines lands on it, plus overscan:
        // worked pixels 3 to 10, a next extreme of 14 and overscan 2 give upper = max(14, 11) + 2
        // = 16. The last line gets no overscan.
        if (next_v) {
            upper = std::max(*next_u, upper) + overscan;
            lower = std::min(*next_u, lower) - overscan;
        }

        if (du > 0) {
            while (u <= upper) {
                // Positions off the line, in the overscan, read as 0.
                const double pixel = (u >= 0 && u < length) ? current(u) : 0.0;
                // Each event jumps to the end of the current run, clamped to upper, and carries
                // the value of the run just crossed, with skip reported as 0.
                u = std::min(run_end_forward(current, length, u, upper), upper);
                co_yield point(u, v, pixel == skip ? 0.0 : pixel);
                if (u >= upper)
                    break;
            }
        } else {
            while (u >= lower) {
                const double pixel = (u >= 0 && u < length) ? current(u) : 0.0;
                u = std::max(run_end_backward(current, length, u, lower), lower);
                co_yield point(u, v, pixel == skip ? 0.0 : pixel);
                if (u <= lower)
                    break;
            }
        }

        // After a sweep with no worked line ahead the stream ends.
        if (!next_v)
            break;
        v = *next_v;
        // A zero-valued step to the next line at the same u; then the sweep reverses and the
        // preloaded line becomes current.
        co_yield point(u, v, 0.0);
        du = -du;
        std::swap(current, next);
    }
}

} // namespace vantrel::planning
