#include "gui/wx/cairo_batch.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace vantrel::gui {

namespace {

// Below this many paths the threads cost more than they save; at the second the queue is
// drawn anyway, so that it stays small.
constexpr std::size_t band_threshold = 2'000;
constexpr std::size_t queue_limit = 100'000;
constexpr int max_bands = 4;
// The band threads are woken when this many more paths are queued.
constexpr std::size_t hand_over_step = 256;

// The cores this process may run on: a machine's share given by its affinity (a container, a
// CI runner) is often less than the machine has.
int usable_cores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void draw_with_cairo(cairo_t* cr, const cairo_path_t* path, const cairo_matrix_t& matrix,
                     const geom::Color& colour, double width) {
    cairo_set_matrix(cr, &matrix);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    if (width > 0)
        cairo_stroke_with(cr, colour, width);
    else
        cairo_fill_with(cr, colour);
}

} // namespace

// The queue's first `ready` items are the band threads' to read: the queue is reserved to its
// limit before they start, so that adding never moves an item they may be reading.
struct CairoBatch::Bands {
    std::mutex mutex;
    std::condition_variable more;
    std::size_t ready = 0;
    bool finished = false;
    std::vector<std::thread> threads;
    // Bands no thread could be had for, drawn by the flush.
    std::vector<std::pair<int, int>> left;
    std::optional<PixelRows> rows;
    std::size_t handed = 0; // the adding thread's own copy of ready
    // The picture and the context's settings, read before the threads start: the context
    // itself goes on changing on the adding thread.
    unsigned char* data = nullptr;
    int stride = 0, width = 0;
    cairo_format_t format = CAIRO_FORMAT_ARGB32;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
};

CairoBatch::CairoBatch(cairo_t* cr)
    : cr_(cr) {}

CairoBatch::~CairoBatch() {
    flush();
}

void CairoBatch::fill(std::shared_ptr<const CairoPath> path, const geom::Color& colour) {
    add(std::move(path), colour, 0);
}

void CairoBatch::stroke(std::shared_ptr<const CairoPath> path, const geom::Color& colour,
                        double width) {
    add(std::move(path), colour, width);
}

void CairoBatch::add(std::shared_ptr<const CairoPath> path, const geom::Color& colour,
                     double width) {
    // A path with no points (or one cairo could not make, which has no box) draws nothing.
    if (!path || !path->path || !(path->min_x <= path->max_x && path->min_y <= path->max_y))
        return;
    Item item{std::move(path), {}, colour, width};
    cairo_get_matrix(cr_, &item.matrix);
    // The rows the path's points and control points span, widened by the longest mitre a
    // pen of this width can make (cairo's default limit of 10) and a pixel of smoothing;
    // taken from the corners of the path's own box, so that its points are not read here
    // again (the box on the picture holds them all whatever the matrix turns).
    double top = HUGE_VAL, bottom = -HUGE_VAL, left = HUGE_VAL, right = -HUGE_VAL;
    const cairo_matrix_t& m = item.matrix;
    const CairoPath& p = *item.path;
    for (const double x : {p.min_x, p.max_x})
        for (const double y : {p.min_y, p.max_y}) {
            double px = x, py = y;
            cairo_matrix_transform_point(&m, &px, &py);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
            left = std::min(left, px);
            right = std::max(right, px);
        }
    if (m.xx != scale_of_.xx || m.yx != scale_of_.yx || m.xy != scale_of_.xy ||
        m.yy != scale_of_.yy || !(scale_ >= 0)) {
        scale_of_ = m;
        scale_ = std::hypot(m.xx, m.yx) + std::hypot(m.xy, m.yy);
    }
    const double scale = scale_;
    const double margin = 5.0 * width * scale + 2.0;
    item.top = top - margin;
    item.bottom = bottom + margin;
    if (!std::isfinite(item.top) || !std::isfinite(item.bottom)) {
        item.top = -HUGE_VAL;
        item.bottom = HUGE_VAL;
    }
    // A path wholly beside the picture (most of a zoomed-in design) draws nothing.
    cairo_surface_t* target = cairo_get_target(cr_);
    if (item.bottom < 0 || item.top >= cairo_image_surface_get_height(target) ||
        right + margin < 0 || left - margin >= cairo_image_surface_get_width(target))
        return;
    if (items_.empty())
        items_.reserve(band_threshold);
    items_.push_back(std::move(item));
    if (items_.size() >= queue_limit)
        flush();
    else if (bands_ && items_.size() - bands_->handed >= hand_over_step)
        hand_over(false);
    else if (!bands_ && !unbanded_ && items_.size() >= band_threshold)
        start_bands();
}

void CairoBatch::draw_item(cairo_t* cr, const Item& item, const PixelRows* rows,
                           double shift) const {
    if (rows && item.width > 0 &&
        stroke_thin(*rows, item.path->path, item.matrix, item.colour, item.width, tolerance_))
        return;
    cairo_matrix_t matrix = item.matrix;
    matrix.y0 -= shift;
    draw_with_cairo(cr, item.path->path, matrix, item.colour, item.width);
}

void CairoBatch::start_bands() {
    cairo_surface_t* target = cairo_get_target(cr_);
    const int height = cairo_image_surface_get_height(target);
    const int bands = std::min<int>({max_bands, usable_cores(), std::max(1, height / 64)});
    // A clip on the context would be lost on the bands' own contexts.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    cairo_restore(cr_);
    const bool clipped =
        x1 > 0 || y1 > 0 || x2 < cairo_image_surface_get_width(target) || y2 < height;
    if (bands < 2 || clipped || cairo_image_surface_get_data(target) == nullptr) {
        unbanded_ = true;
        return;
    }
    tolerance_ = cairo_get_tolerance(cr_);
    auto state = std::make_unique<Bands>();
    state->rows = thin_stroke_rows(cr_, /*unclipped=*/true);
    state->data = cairo_image_surface_get_data(target);
    state->stride = cairo_image_surface_get_stride(target);
    state->width = cairo_image_surface_get_width(target);
    state->format = cairo_image_surface_get_format(target);
    state->antialias = cairo_get_antialias(cr_);
    state->op = cairo_get_operator(cr_);
    items_.reserve(queue_limit);
    cairo_surface_flush(target);
    bands_ = std::move(state);
    for (int b = 0; b < bands; ++b) {
        const int top = height * b / bands, bottom = height * (b + 1) / bands;
        try {
            bands_->threads.emplace_back([this, top, bottom] { draw_band(top, bottom); });
        } catch (const std::system_error&) {
            // No thread to be had: the flush draws this band.
            bands_->left.emplace_back(top, bottom);
        }
    }
    hand_over(false);
}

void CairoBatch::hand_over(bool finished) {
    {
        std::lock_guard lock(bands_->mutex);
        bands_->ready = items_.size();
        bands_->finished = finished;
    }
    bands_->handed = items_.size();
    bands_->more.notify_all();
}

void CairoBatch::draw_band(int top, int bottom) const {
    Bands& state = *bands_;
    cairo_surface_t* band = cairo_image_surface_create_for_data(
        state.data + static_cast<std::ptrdiff_t>(top) * state.stride, state.format, state.width,
        bottom - top, state.stride);
    cairo_t* cr = cairo_create(band);
    cairo_set_antialias(cr, state.antialias);
    cairo_set_tolerance(cr, tolerance_);
    cairo_set_operator(cr, state.op);
    // Thin strokes are painted in the whole picture's pixels, only on this band's rows, so
    // that each pixel comes out as the picture drawn in turn has it.
    std::optional<PixelRows> rows = state.rows;
    if (rows) {
        rows->first_row = top;
        rows->end_row = bottom;
    }
    const Item* items = items_.data();
    for (std::size_t next = 0;;) {
        std::size_t ready = 0;
        bool finished = false;
        {
            std::unique_lock lock(state.mutex);
            state.more.wait(lock, [&] { return state.ready > next || state.finished; });
            ready = state.ready;
            finished = state.finished;
        }
        for (; next < ready; ++next)
            if (items[next].bottom >= top && items[next].top < bottom)
                draw_item(cr, items[next], rows ? &*rows : nullptr, top);
        if (finished)
            break;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(band);
}

void CairoBatch::flush() {
    unbanded_ = false;
    cairo_surface_t* target = cairo_get_target(cr_);
    if (bands_) {
        hand_over(true);
        for (std::thread& t : bands_->threads)
            t.join();
        // Drawn here as a band's thread draws it, the whole queue handed over.
        for (const auto& [top, bottom] : bands_->left)
            draw_band(top, bottom);
        bands_.reset();
        cairo_surface_mark_dirty(target);
        items_.clear();
        return;
    }
    if (items_.empty())
        return;
    tolerance_ = cairo_get_tolerance(cr_);
    const std::optional<PixelRows> rows = thin_stroke_rows(cr_);
    cairo_surface_flush(target);
    cairo_save(cr_);
    for (const Item& item : items_)
        draw_item(cr_, item, rows ? &*rows : nullptr, 0);
    cairo_restore(cr_);
    cairo_surface_mark_dirty(target);
    items_.clear();
}

} // namespace vantrel::gui
