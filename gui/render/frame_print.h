#pragma once
// What a kept frame of elements depends on, folded into numbers: the view; what every element
// shows (identity, matrix, colours, stroke width, the size of its geometry); and the render
// caches the elements hold, by serial, which the store empties when an element's geometry
// changes. A frame drawn in slices folds the caches of the elements it has drawn as it goes.
#include "kernel/elements/element.h"
#include "platform/geom/matrix.h"

#include <cstdint>
#include <limits>
#include <span>

namespace vantrel::gui {

// FNV-1a over 64-bit words: enough to tell frames apart, cheap for 500,000 elements.
class Fold {
public:
    void add(std::uint64_t word) {
        hash_ ^= word;
        hash_ *= 0x100000001b3ULL;
    }
    void add(double value);
    void add(const void* pointer) { add(static_cast<std::uint64_t>(std::uintptr_t(pointer))); }
    void add(const geom::Matrix& m);
    void add(const std::optional<geom::Color>& colour);
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// A frame's fingerprint in parts: the view; what every element shows, folded over all of
// them; the render caches of all of them; and those of the first `with_caches`, folded in
// order, so that drawing more elements only folds their caches on.
struct FramePrint {
    Fold view, shape, all_caches, caches;
    std::size_t with_caches = 0;

    // One pass over the elements; the caches folded in order are those of the first
    // `with_caches` (a frame drawn in part has made no caches past them).
    static FramePrint of(std::span<const elements::ElementPtr> elements,
                         const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                         std::size_t with_caches);

    // The fold of a view alone, as `of` takes it.
    static Fold view_of(const geom::Matrix& transform, double zoomscale);
    // The same elements under another view, their caches as a whole frame left them: what `of`
    // would find over unchanged elements, without the pass. Meant for a print whose caches
    // were folded over every element.
    FramePrint under(const geom::Matrix& transform, double zoomscale) const;

    std::uint64_t value() const;
    // What the frame shows apart from the view, with the caches as they were before drawing, or
    // as they are now when every element's have been folded on.
    std::uint64_t content() const { return content_of(all_caches); }
    std::uint64_t content_after_drawing() const { return content_of(caches); }
    void add_caches(std::span<const elements::ElementPtr> elements, std::size_t to);
    void forget_caches() {
        caches = Fold();
        with_caches = 0;
    }

private:
    std::uint64_t content_of(const Fold& folded_caches) const;
};

// FramePrint::of(...).value().
std::uint64_t frame_fingerprint(std::span<const elements::ElementPtr> elements,
                                const geom::Matrix& transform, std::int64_t flags, double zoomscale,
                                std::size_t with_caches = std::numeric_limits<std::size_t>::max());

} // namespace vantrel::gui
