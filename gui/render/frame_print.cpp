/*
 * Folds what a frame depends on into 64-bit numbers. Fold mixes one word at a time, and FramePrint
 * keeps four separate folds so the view, the elements' shown fields and their cache serials can be
 * compared apart. `of` makes one pass that fills shape and all_caches, then add_caches folds the
 * first with_caches serials into caches. A frame drawn in slices calls add_caches again with a
 * larger bound to extend that same fold. value combines view, shape, caches and their count, while
 * content_of pairs shape with either cache fold and leaves the view out.
 */
#include "gui/render/frame_print.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace vantrel::gui {

// The double's bits are folded, not its numeric value, so 0.0 and -0.0 give different words.
void Fold::add(double value) {
    add(std::bit_cast<std::uint64_t>(value));
}

void Fold::add(const geom::Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        add(v);
}

void Fold::add(const std::optional<geom::Color>& colour) {
    // An absent colour folds as -2 converted to a word; a present one folds as its to_int value
    // converted the same way.
    add(static_cast<std::uint64_t>(!colour ? -2 : colour->to_int()));
}

namespace {

// By serial, not address: a cache emptied and made anew often lands where the old one was.
std::uint64_t cache_serial(const elements::ElementPtr& e) {
    // A null element, or one without a render cache, folds as 0.
    return e && e->deco.cache ? e->deco.cache->serial() : std::uint64_t{0};
}

} // namespace

FramePrint FramePrint::of(std::span<const elements::ElementPtr> elements,
                          const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                          std::size_t with_caches) {
    FramePrint print;
    print.view = view_of(transform, zoomscale);
    Fold& fold = print.shape;
    // Flags and count go first, so the same elements under other flags, or a list that gained
    // trailing nulls, give another shape.
    fold.add(static_cast<std::uint64_t>(flags));
    fold.add(static_cast<std::uint64_t>(elements.size()));
    // The pass waits on memory, each element's fields a few lines apart: those of the elements
    // a little ahead are fetched meanwhile.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i + ahead < elements.size())
            if (const elements::Element* next = elements[i + ahead].get()) {
                // Elements eight places ahead get the fields read below prefetched.
                __builtin_prefetch(&next->payload);
                __builtin_prefetch(&next->matrix);
                __builtin_prefetch(&next->deco.cache);
            }
        // The render cache is one more fetch away: its pointer came with the fields above.
        if (i + ahead / 2 < elements.size())
            if (const elements::Element* next = elements[i + ahead / 2].get())
                if (const elements::RenderCache* cache = next->deco.cache.get())
                    __builtin_prefetch(cache);
        const elements::ElementPtr& e = elements[i];
        // The pointer itself is folded, so an element replaced by one with equal fields still
        // changes the shape.
        fold.add(e.get());
        // This runs before the null check, so every position, null or not, adds one serial to
        // all_caches.
        print.all_caches.add(cache_serial(e));
        if (!e)
            continue;
        fold.add(e->matrix);
        fold.add(e->stroke);
        fold.add(e->fill);
        // A missing stroke width folds as -1.0, so it differs from a width of 0.
        fold.add(e->stroke_width.value_or(-1.0));
        // Only a path's size, a text's hash or an image's pointer is folded; other geometry
        // changes show through the cache serial.
        if (const geom::Path* path = e->path())
            fold.add(static_cast<std::uint64_t>(path->size()));
        else if (const elements::TextPayload* text = e->text())
            fold.add(static_cast<std::uint64_t>(std::hash<std::string>{}(text->text)));
        else if (const elements::ImagePayload* picture = e->image())
            fold.add(picture->image.get());
    }
    // A fresh print starts with with_caches at 0, so this folds serials 0 up to min(with_caches,
    // size); the default bound covers every element.
    print.add_caches(elements, with_caches);
    return print;
}

Fold FramePrint::view_of(const geom::Matrix& transform, double zoomscale) {
    Fold view;
    view.add(transform);
    view.add(zoomscale);
    return view;
}

FramePrint FramePrint::under(const geom::Matrix& transform, double zoomscale) const {
    // The copy keeps shape, caches and with_caches; only the view is made anew.
    FramePrint moved = *this;
    moved.view = view_of(transform, zoomscale);
    // The in-order cache fold becomes the before-drawing fold, which is what a finished frame
    // leaves for the next.
    moved.all_caches = caches;
    return moved;
}

std::uint64_t FramePrint::value() const {
    Fold both;
    both.add(view.value());
    both.add(shape.value());
    both.add(caches.value());
    // The count of elements in caches is folded too, so a frame drawn further along has another
    // value.
    both.add(static_cast<std::uint64_t>(with_caches));
    return both.value();
}

void FramePrint::add_caches(std::span<const elements::ElementPtr> elements, std::size_t to) {
    // Resumes at with_caches: with ten elements, add_caches(e, 4) folds serials 0 to 3, and a
    // later add_caches(e, 100) folds 4 to 9, leaving with_caches at 10; a bound at or below
    // with_caches folds nothing.
    for (; with_caches < std::min(to, elements.size()); ++with_caches)
        caches.add(cache_serial(elements[with_caches]));
}

std::uint64_t FramePrint::content_of(const Fold& folded_caches) const {
    // Neither the view nor with_caches is folded here, only shape and the chosen cache fold.
    Fold both;
    both.add(shape.value());
    both.add(folded_caches.value());
    return both.value();
}

std::uint64_t frame_fingerprint(std::span<const elements::ElementPtr> elements,
                                const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                                std::size_t with_caches) {
    return FramePrint::of(elements, transform, flags, zoomscale, with_caches).value();
}

} // namespace vantrel::gui
