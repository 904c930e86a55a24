#include "gui/render/frame_cache.h"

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

} // namespace

std::uint64_t frame_fingerprint(std::span<const elements::ElementPtr> elements,
                                const geom::Matrix& transform, std::int64_t flags,
                                double zoomscale) {
    Fold fold;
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
        // By serial, not address: a cache emptied and made anew often lands where the old one was.
        fold.add(e->deco.cache ? e->deco.cache->serial() : std::uint64_t{0});
        if (const geom::Path* path = e->path())
            fold.add(static_cast<std::uint64_t>(path->size()));
        else if (const elements::TextPayload* text = e->text())
            fold.add(static_cast<std::uint64_t>(std::hash<std::string>{}(text->text)));
        else if (const elements::ImagePayload* picture = e->image())
            fold.add(picture->image.get());
    }
    return fold.value();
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

void FrameCache::clear() {
    fingerprint_.reset();
    layer_.reset();
}

} // namespace vantrel::gui
