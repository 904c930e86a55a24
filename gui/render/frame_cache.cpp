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

// A frame's fingerprint in parts: the view; what every element shows, folded over all of
// them; the render caches of all of them; and those of the first ones, folded in order, so
// that drawing more elements only folds their caches on.
struct FramePrint {
    Fold view, shape, all_caches, caches;
    std::size_t with_caches = 0;

    std::uint64_t value() const {
        Fold both;
        both.add(view.value());
        both.add(shape.value());
        both.add(caches.value());
        both.add(static_cast<std::uint64_t>(with_caches));
        return both.value();
    }
    // What the frame shows apart from the view, with the caches as they were before drawing, or
    // as they are now when every element's have been folded on.
    std::uint64_t content() const { return content_of(all_caches); }
    std::uint64_t content_after_drawing() const { return content_of(caches); }
    // By serial, not address: a cache emptied and made anew often lands where the old one was.
    void add_caches(std::span<const elements::ElementPtr> elements, std::size_t to) {
        for (; with_caches < std::min(to, elements.size()); ++with_caches)
            caches.add(serial(elements[with_caches]));
    }
    void forget_caches() {
        caches = Fold();
        with_caches = 0;
    }
    static std::uint64_t serial(const elements::ElementPtr& e) {
        return e && e->deco.cache ? e->deco.cache->serial() : std::uint64_t{0};
    }

private:
    std::uint64_t content_of(const Fold& folded_caches) const {
        Fold both;
        both.add(shape.value());
        both.add(folded_caches.value());
        return both.value();
    }
};

FramePrint frame_print(std::span<const elements::ElementPtr> elements,
                       const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                       std::size_t with_caches) {
    FramePrint print;
    print.view.add(transform);
    print.view.add(zoomscale);
    Fold& fold = print.shape;
    fold.add(static_cast<std::uint64_t>(flags));
    fold.add(static_cast<std::uint64_t>(elements.size()));
    for (const elements::ElementPtr& e : elements) {
        fold.add(e.get());
        print.all_caches.add(FramePrint::serial(e));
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
    shown_ = Shown::whole;
    const geom::Matrix transform = canvas.transform();
    if (fingerprint_ && layer_ &&
        *fingerprint_ == frame_fingerprint(elements, transform, flags, zoomscale) &&
        canvas.draw_layer(layer_)) {
        reused_ = true;
        return;
    }
    clear();
    if (!canvas.begin_layer()) {
        renderer.render(elements, canvas, flags, zoomscale);
        return;
    }
    renderer.render(elements, canvas, flags, zoomscale);
    canvas.end_layer(layer_);
    canvas.draw_layer(layer_);
    // Taken after drawing: the first frame fills the elements' caches.
    const FramePrint print = frame_print(elements, transform, flags, zoomscale, elements.size());
    fingerprint_ = print.value();
    layer_transform_ = transform;
    layer_content_ = print.content_after_drawing();
}

bool FrameCache::draw_preview(Canvas& canvas, std::uint64_t content) {
    const std::optional<geom::Matrix> back = preview_transform_.inverse();
    if (preview_ && preview_content_ == content && back &&
        canvas.draw_layer(preview_, canvas.transform() * *back))
        return true;
    preview_.reset();
    return false;
}

bool FrameCache::render_in_slices(const LaserRender& renderer,
                                  std::span<const elements::ElementPtr> elements, Canvas& canvas,
                                  std::int64_t flags, double zoomscale,
                                  std::chrono::milliseconds budget) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    reused_ = false;
    shown_ = Shown::part;
    // One pass over the elements tells whether the kept frame, the slices or the stand-in still
    // hold; the slices drawn below only fold their own elements' caches on.
    const bool kept = fingerprint_ && layer_;
    const geom::Matrix transform = canvas.transform();
    FramePrint print =
        frame_print(elements, transform, flags, zoomscale, kept ? elements.size() : drawn_);
    if (kept && *fingerprint_ == print.value() && canvas.draw_layer(layer_)) {
        reused_ = true;
        shown_ = Shown::whole;
        return true;
    }
    const std::uint64_t content = print.content();
    if (kept) {
        // The last whole frame stands in for this one until it is drawn.
        preview_ = std::move(layer_);
        preview_transform_ = layer_transform_;
        preview_content_ = layer_content_;
        partial_.reset();
        drawn_ = 0;
    }
    fingerprint_.reset();
    layer_.reset();
    if (partial_ && slices_fingerprint_ != print.value())
        partial_.reset();
    if (!partial_)
        drawn_ = 0;
    if (drawn_ == 0)
        print.forget_caches();
    // A frame under a new view first shows the last whole one placed there, drawing nothing
    // else, so that a wheel step is answered at once; the frames after it draw the slices.
    if (preview_ && preview_content_ != content)
        preview_.reset();
    if (preview_ && drawn_ == 0 && previewed_ != print.value() && draw_preview(canvas, content)) {
        previewed_ = print.value();
        shown_ = Shown::preview;
        return false;
    }
    bool at_once = false;
    while (drawn_ < elements.size()) {
        const Clock::time_point slice_start = Clock::now();
        if (partial_ && canvas.resume_layer(partial_)) {
            resume_refused_ = false;
        } else {
            // Started over when the picture drawn so far cannot be drawn on (the canvas's size
            // changed). A canvas that refuses again would start over at every call and never
            // finish: the frame is then drawn whole.
            if (partial_) {
                at_once = resume_refused_;
                resume_refused_ = true;
            }
            partial_.reset();
            drawn_ = 0;
            print.forget_caches();
            if (!canvas.begin_layer()) {
                renderer.render(elements, canvas, flags, zoomscale);
                clear();
                shown_ = Shown::whole;
                return true;
            }
        }
        const std::size_t count =
            at_once ? elements.size() - drawn_ : std::min(slice_size_, elements.size() - drawn_);
        renderer.render(elements.subspan(drawn_, count), canvas, flags, zoomscale);
        canvas.end_layer(partial_);
        drawn_ += count;
        // The next slice sized to take about the budget at the pace this one went.
        const Clock::time_point now = Clock::now();
        const double took = std::chrono::duration<double>(now - slice_start).count();
        const double aim = std::chrono::duration<double>(budget).count();
        if (took > 0)
            slice_size_ = static_cast<std::size_t>(
                std::clamp(static_cast<double>(count) * aim / took, 1'000.0, 1e6));
        if (now - start + (now - slice_start) > budget)
            break;
    }
    // Taken after drawing: the slices filled their elements' caches.
    print.add_caches(elements, drawn_);
    if (drawn_ < elements.size()) {
        slices_fingerprint_ = print.value();
        // The stand-in while there is one, else what is drawn so far.
        if (draw_preview(canvas, content))
            shown_ = Shown::preview;
        else
            canvas.draw_layer(partial_);
        return false;
    }
    // Whole: kept as one picture.
    layer_ = std::move(partial_);
    drawn_ = 0;
    resume_refused_ = false;
    fingerprint_ = print.value();
    layer_transform_ = transform;
    layer_content_ = print.content_after_drawing();
    canvas.draw_layer(layer_);
    preview_.reset();
    previewed_.reset();
    shown_ = Shown::whole;
    return true;
}

void FrameCache::clear() {
    fingerprint_.reset();
    layer_.reset();
    preview_.reset();
    previewed_.reset();
    partial_.reset();
    drawn_ = 0;
    resume_refused_ = false;
}

} // namespace vantrel::gui
