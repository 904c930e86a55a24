#include "gui/render/frame_cache.h"

#include <algorithm>

namespace vantrel::gui {

void FrameCache::render(const LaserRender& renderer, std::span<const elements::ElementPtr> elements,
                        Canvas& canvas, std::int64_t flags, double zoomscale) {
    reused_ = false;
    only_stand_in_ = false;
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
    const FramePrint print = FramePrint::of(elements, transform, flags, zoomscale, elements.size());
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

std::size_t FrameCache::slice_for(double seconds) const {
    return static_cast<std::size_t>(std::clamp(pace_ * seconds, 1'000.0, 1e6));
}

bool FrameCache::render_in_slices(const LaserRender& renderer,
                                  std::span<const elements::ElementPtr> elements, Canvas& canvas,
                                  std::int64_t flags, double zoomscale,
                                  std::chrono::milliseconds budget,
                                  std::optional<std::uint64_t> revision) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const Clock::time_point start = Clock::now();
    reused_ = false;
    shown_ = Shown::part;
    only_stand_in_ = false;
    const bool kept = fingerprint_ && layer_;
    const geom::Matrix transform = canvas.transform();
    const SlicesKey key{transform,       zoomscale,       flags,
                        elements.data(), elements.size(), revision.value_or(0)};
    // A frame part drawn, with nothing announced and the view the same since the last call,
    // goes on from that call's fold. Otherwise one pass over the elements tells whether the kept
    // frame, the slices or the stand-in still hold; the slices drawn below only fold their own
    // elements' caches on.
    // A whole frame kept and nothing announced since, under a new view (a wheel step): its
    // print stands for the elements, moved to the view, and the stand-in is shown at once.
    const bool moved = kept && revision && layer_key_ && layer_key_->same_elements(key) &&
                       (layer_key_->transform != transform || layer_key_->zoomscale != zoomscale);
    const bool trusted = moved || (!kept && revision && slices_key_ == key);
    slices_key_.reset();
    FramePrint print;
    if (moved) {
        print = layer_print_.under(transform, zoomscale);
    } else if (trusted) {
        print = slices_print_;
    } else {
        print =
            FramePrint::of(elements, transform, flags, zoomscale, kept ? elements.size() : drawn_);
        pass_seconds_ = seconds(Clock::now() - start);
    }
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
    if (partial_ && slices_print_.value() != print.value())
        partial_.reset();
    if (!partial_)
        drawn_ = 0;
    if (drawn_ == 0)
        print.forget_caches();
    // What the slices of earlier calls drew, and the fold they were trusted by.
    std::size_t earlier = drawn_;
    const std::uint64_t trusted_value = print.value();
    const auto keep_going = [&] {
        slices_print_ = print;
        slices_key_ = key;
    };
    // A frame not yet whole shows the stand-in while there is one, else what is drawn so far.
    const auto show_so_far = [&](std::uint64_t shown_content) {
        if (draw_preview(canvas, shown_content))
            shown_ = Shown::preview;
        else
            canvas.draw_layer(partial_);
    };
    // A frame under a new view first shows the last whole one placed there, drawing nothing
    // else, so that a wheel step is answered at once; the frames after it draw the slices.
    if (preview_ && preview_content_ != content)
        preview_.reset();
    if (preview_ && drawn_ == 0 && previewed_ != print.value() && draw_preview(canvas, content)) {
        previewed_ = print.value();
        shown_ = Shown::preview;
        only_stand_in_ = true;
        keep_going();
        return false;
    }
    const double aim = seconds(budget);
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
            earlier = 0;
            print.forget_caches();
            if (!canvas.begin_layer()) {
                renderer.render(elements, canvas, flags, zoomscale);
                clear();
                shown_ = Shown::whole;
                return true;
            }
        }
        const std::size_t left = elements.size() - drawn_;
        std::size_t count = left;
        if (!at_once) {
            // What is left of the budget, never so little that a slice draws next to nothing;
            // a last slice leaves room for the pass that checks what earlier calls drew.
            const double allowed = std::max(aim - seconds(slice_start - start), aim / 4);
            count = slice_for(allowed);
            if (trusted && earlier > 0 && count >= left)
                count = slice_for(std::max(allowed - pass_seconds_, aim / 4));
            count = std::min(count, left);
        }
        renderer.render(elements.subspan(drawn_, count), canvas, flags, zoomscale);
        canvas.end_layer(partial_);
        drawn_ += count;
        const Clock::time_point now = Clock::now();
        if (const double took = seconds(now - slice_start); took > 0)
            pace_ = static_cast<double>(count) / took;
        if (aim - seconds(now - start) < aim / 4)
            break;
    }
    if (drawn_ == elements.size() && trusted && earlier > 0) {
        // The calls before this one drew without a pass over the elements: a change that was
        // not announced shows here, and the frame starts over rather than being kept so.
        const Clock::time_point pass_start = Clock::now();
        const FramePrint now = FramePrint::of(elements, transform, flags, zoomscale, earlier);
        pass_seconds_ = seconds(Clock::now() - pass_start);
        if (now.value() != trusted_value) {
            show_so_far(now.content());
            partial_.reset();
            drawn_ = 0;
            return false;
        }
    }
    // Taken after drawing: the slices filled their elements' caches.
    print.add_caches(elements, drawn_);
    if (drawn_ < elements.size()) {
        keep_going();
        show_so_far(content);
        return false;
    }
    // Whole: kept as one picture.
    layer_ = std::move(partial_);
    drawn_ = 0;
    resume_refused_ = false;
    fingerprint_ = print.value();
    layer_transform_ = transform;
    layer_content_ = print.content_after_drawing();
    layer_print_ = print;
    if (revision)
        layer_key_ = key;
    else
        layer_key_.reset();
    canvas.draw_layer(layer_);
    preview_.reset();
    previewed_.reset();
    shown_ = Shown::whole;
    return true;
}

void FrameCache::clear() {
    fingerprint_.reset();
    layer_key_.reset();
    layer_.reset();
    preview_.reset();
    previewed_.reset();
    partial_.reset();
    drawn_ = 0;
    slices_key_.reset();
    resume_refused_ = false;
}

} // namespace vantrel::gui
