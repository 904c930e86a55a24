#pragma once
// The elements' last frame as one picture, drawn again while nothing that shapes it changed:
// the elements and their order, each one's matrix, colours, stroke width and render cache
// (which the store empties when the element's geometry changes), the draw mode, the zoom and
// the canvas's transform and size. A canvas that keeps no layers draws every frame.
#include "gui/render/frame_print.h"
#include "gui/render/laser_render.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::gui {

class FrameCache {
public:
    // What the last call left on the canvas.
    enum class Shown {
        whole,   // the frame, sharp
        preview, // the last whole frame taken under another view, placed and scaled to this one
        part,    // the slices drawn so far
    };

    // Draws the elements as LaserRender::render does, from the kept frame when it still holds.
    void render(const LaserRender& renderer, std::span<const elements::ElementPtr> elements,
                Canvas& canvas, std::int64_t flags = 0, double zoomscale = 1.0);
    // The same, a frame that is not kept drawn a slice at a time: further slices while the time
    // spent stays within about `budget`. True when the frame is whole; false when more is left
    // for the next call, so a large design never holds the caller for long at a time. A canvas
    // without layers draws the whole frame at once.
    // When only the view changed since the last whole frame (a wheel step, a pan), that frame
    // is shown moved and scaled to the new view at once, the call drawing nothing else, and is
    // shown so until the sharp frame is whole; otherwise each call shows the slices drawn so far.
    // revision, when the caller has one, changes with every change of the elements that is
    // announced (Elemental::revision): while it and the view stay, the calls after the first go
    // on without a pass over every element, and a change it did not announce is found by one
    // pass before the frame is kept whole, which then starts over. While it stays since the
    // last whole frame, a new view shows that frame as the stand-in without a pass either (a
    // change not announced may show in the stand-in, never in the sharp frame).
    bool render_in_slices(const LaserRender& renderer,
                          std::span<const elements::ElementPtr> elements, Canvas& canvas,
                          std::int64_t flags, double zoomscale, std::chrono::milliseconds budget,
                          std::optional<std::uint64_t> revision = std::nullopt);
    // Forgets the kept frame, so that the next one is drawn anew.
    void clear();
    // Whether the last render drew the kept frame rather than the elements.
    bool reused() const { return reused_; }
    Shown shown() const { return shown_; }
    // Whether the last call put up the stand-in alone, drawing nothing of the frame yet.
    bool only_stand_in() const { return only_stand_in_; }

private:
    // Shows the last whole frame under the present view, false when it cannot stand in.
    bool draw_preview(Canvas& canvas, std::uint64_t content);
    // How many elements the next slice takes to last about `seconds`.
    std::size_t slice_for(double seconds) const;

    // What a call of render_in_slices checks while it trusts the fold of the call before.
    struct SlicesKey {
        geom::Matrix transform;
        double zoomscale = 1.0;
        std::int64_t flags = 0;
        const elements::ElementPtr* first = nullptr;
        std::size_t count = 0;
        std::uint64_t revision = 0;
        bool operator==(const SlicesKey&) const = default;
        // The same elements, announced unchanged, drawn the same way: the view aside.
        bool same_elements(const SlicesKey& other) const {
            return flags == other.flags && first == other.first && count == other.count &&
                   revision == other.revision;
        }
    };

    // The whole frame: its picture, its fingerprint, the canvas transform it was taken under
    // and the fingerprint of what it shows apart from the view.
    std::optional<std::uint64_t> fingerprint_;
    CacheSlot layer_;
    geom::Matrix layer_transform_;
    std::uint64_t layer_content_ = 0;
    // The whole frame's print with every element's caches folded on, and the key it was taken
    // under when the caller gave a revision.
    FramePrint layer_print_;
    std::optional<SlicesKey> layer_key_;
    bool reused_ = false;
    Shown shown_ = Shown::part;
    bool only_stand_in_ = false;
    // The last whole frame kept while the frame under a new view is drawn.
    CacheSlot preview_;
    geom::Matrix preview_transform_;
    std::uint64_t preview_content_ = 0;
    // The frame under which the stand-in alone was shown, so that the next call draws.
    std::optional<std::uint64_t> previewed_;
    // A frame being drawn in slices: the picture of its first `drawn_` elements (each slice
    // drawn on over it), what they were drawn from and under which key, the pace of the last
    // slice (elements a second) and how long the last pass over every element took.
    CacheSlot partial_;
    std::size_t drawn_ = 0;
    FramePrint slices_print_;
    std::optional<SlicesKey> slices_key_;
    double pace_ = 100'000;
    double pass_seconds_ = 0;
    // The canvas refused the last time to draw on the picture drawn so far.
    bool resume_refused_ = false;
};

} // namespace vantrel::gui
