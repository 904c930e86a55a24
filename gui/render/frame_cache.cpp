#include "gui/render/frame_cache.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace vantrel::gui {

namespace {

// FNV-1a over 64-bit words: enough to tell frames apart, cheap for 500,000 elements.
class Fold {
public:
    void add(std::uint64_t word) {
        hash_ ^= word;
        hash_ *= 0x100000001b3ULL;
    }
    void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
    void add(const void* pointer) { add(static_cast<std::uint64_t>(std::uintptr_t(pointer))); }
    void add(const geom::Matrix& m) {
        for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
            add(v);
    }
    void add(const std::optional<geom::Color>& colour) {
        add(static_cast<std::uint64_t>(!colour ? -2 : colour->to_int()));
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// A frame's fingerprint in two parts: what every element shows, folded over all of them, and
// the render caches of the first ones, folded in order, so that drawing more elements only
// folds their caches on.
struct FramePrint {
    Fold shape, caches;
    std::size_t with_caches = 0;

    std::uint64_t value() const {
        Fold both;
        both.add(shape.value());
        both.add(caches.value());
        both.add(static_cast<std::uint64_t>(with_caches));
        return both.value();
    }
    // By serial, not address: a cache emptied and made anew often lands where the old one was.
    void add_caches(std::span<const elements::ElementPtr> elements, std::size_t to) {
        for (; with_caches < std::min(to, elements.size()); ++with_caches) {
            const elements::ElementPtr& e = elements[with_caches];
            caches.add(e && e->deco.cache ? e->deco.cache->serial() : std::uint64_t{0});
        }
    }
    void forget_caches() {
        caches = Fold();
        with_caches = 0;
    }
};

FramePrint frame_print(std::span<const elements::ElementPtr> elements,
                       const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                       std::size_t with_caches) {
    FramePrint print;
    Fold& fold = print.shape;
    fold.add(transform);
    fold.add(static_cast<std::uint64_t>(flags));
    fold.add(zoomscale);
    fold.add(static_cast<std::uint64_t>(elements.size()));
    for (const elements::ElementPtr& e : elements) {
        fold.add(e.get());
        if (!e)
            continue;
        fold.add(e->matrix);
        fold.add(e->stroke);
        fold.add(e->fill);
        fold.add(e->stroke_width.value_or(-1.0));
        if (const geom::Path* path = e->path())
            fold.add(static_cast<std::uint64_t>(path->size()));
        else if (const elements::TextPayload* text = e->text())
            fold.add(static_cast<std::uint64_t>(std::hash<std::string>{}(text->text)));
        else if (const elements::ImagePayload* picture = e->image())
            fold.add(picture->image.get());
    }
    print.add_caches(elements, with_caches);
    return print;
}

} // namespace

std::uint64_t frame_fingerprint(std::span<const elements::ElementPtr> elements,
                                const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                                std::size_t with_caches) {
    return frame_print(elements, transform, flags, zoomscale, with_caches).value();
}

void FrameCache::render(const LaserRender& renderer, std::span<const elements::ElementPtr> elements,
                        Canvas& canvas, std::int64_t flags, double zoomscale) {
    reused_ = false;
    const geom::Matrix transform = canvas.transform();
    if (fingerprint_ && layer_ &&
        *fingerprint_ == frame_fingerprint(elements, transform, flags, zoomscale) &&
        canvas.draw_layer(layer_)) {
        reused_ = true;
        return;
    }
    slices_.clear();
    drawn_ = 0;
    if (!canvas.begin_layer()) {
        clear();
        renderer.render(elements, canvas, flags, zoomscale);
        return;
    }
    renderer.render(elements, canvas, flags, zoomscale);
    canvas.end_layer(layer_);
    // Taken after drawing: the first frame fills the elements' caches.
    fingerprint_ = frame_fingerprint(elements, transform, flags, zoomscale);
}

bool FrameCache::draw_slices(Canvas& canvas, bool whole) {
    // Each slice is shown as it was kept while the frame is drawn (a picture copy each); only a
    // whole frame is drawn into one, so that a layer is made once more, not at every frame.
    if (slices_.size() == 1 || !whole) {
        bool shown = true;
        for (const CacheSlot& slice : slices_)
            shown = shown && canvas.draw_layer(slice);
        return shown;
    }
    if (!canvas.begin_layer())
        return false;
    bool shown = true;
    for (const CacheSlot& slice : slices_)
        shown = shown && canvas.draw_layer(slice);
    CacheSlot merged;
    canvas.end_layer(merged);
    slices_.assign(1, std::move(merged));
    return shown;
}

bool FrameCache::render_in_slices(const LaserRender& renderer,
                                  std::span<const elements::ElementPtr> elements, Canvas& canvas,
                                  std::int64_t flags, double zoomscale,
                                  std::chrono::milliseconds budget) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    reused_ = false;
    // One pass over the elements tells whether the kept frame or slices still hold; the slices
    // drawn below only fold their own elements' caches on.
    const bool kept = fingerprint_ && layer_;
    FramePrint print = frame_print(elements, canvas.transform(), flags, zoomscale,
                                   kept ? elements.size() : drawn_);
    if (kept && *fingerprint_ == print.value() && canvas.draw_layer(layer_)) {
        reused_ = true;
        return true;
    }
    if (kept) {
        slices_.clear();
        drawn_ = 0;
    }
    fingerprint_.reset();
    layer_.reset();
    if (!slices_.empty() &&
        (slices_fingerprint_ != print.value() || !draw_slices(canvas, drawn_ == elements.size()))) {
        slices_.clear();
        drawn_ = 0;
    }
    if (slices_.empty())
        drawn_ = 0;
    if (drawn_ == 0)
        print.forget_caches();
    while (drawn_ < elements.size()) {
        const Clock::time_point slice_start = Clock::now();
        if (!canvas.begin_layer()) {
            renderer.render(elements.subspan(drawn_), canvas, flags, zoomscale);
            slices_.clear();
            drawn_ = 0;
            return true;
        }
        const std::size_t count = std::min(slice_size_, elements.size() - drawn_);
        renderer.render(elements.subspan(drawn_, count), canvas, flags, zoomscale);
        CacheSlot slice;
        canvas.end_layer(slice);
        slices_.push_back(std::move(slice));
        drawn_ += count;
        // The next slice sized to take about the budget at the pace this one went; each slice
        // costs a picture of the canvas's size, so slices are never small.
        const Clock::time_point now = Clock::now();
        const double took = std::chrono::duration<double>(now - slice_start).count();
        const double aim = std::chrono::duration<double>(budget).count();
        if (took > 0)
            slice_size_ = static_cast<std::size_t>(
                std::clamp(static_cast<double>(count) * aim / took, 2'000.0, 1e6));
        if (now - start + (now - slice_start) > budget)
            break;
    }
    // Taken after drawing: the slices filled their elements' caches.
    print.add_caches(elements, drawn_);
    if (drawn_ < elements.size()) {
        slices_fingerprint_ = print.value();
        return false;
    }
    // Whole: kept as one picture from the next call on (the slices are merged there, since
    // merging now would draw them on this canvas a second time).
    fingerprint_ = print.value();
    if (slices_.size() == 1) {
        layer_ = std::move(slices_.front());
        slices_.clear();
        drawn_ = 0;
    } else {
        slices_fingerprint_ = *fingerprint_;
    }
    return true;
}

void FrameCache::clear() {
    fingerprint_.reset();
    layer_.reset();
    slices_.clear();
    drawn_ = 0;
}

} // namespace vantrel::gui
