#pragma once
// The element model: one graphic object of the project (a path, a text or a picture) with its
// matrix, stroke and fill and a table of extra values. Coordinates are scene units (1/1000
// inch) once the matrix is applied.
//
// Elements are shared between the store, its operations and running jobs, and they are changed
// in place (the console moves them, the GUI restyles them). Every read or write of an element
// that the store holds happens under the model lock (model_lock.h).
#include "kernel/base/value.h"
#include "kernel/elements/boxed.h"
#include "kernel/elements/element_values.h"
#include "platform/geom/bbox.h"
#include "platform/geom/color.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path.h"
#include "platform/image/image.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel::elements {

// What the renderer keeps for an element. The GUI derives from it; release() frees
// the toolkit resources and runs on the GUI thread.
class RenderCache {
public:
    virtual ~RenderCache() = default;
    virtual void release() {}
    // Tells this cache from one made later at the address of a freed one.
    std::uint64_t serial() const { return serial_; }

private:
    static std::uint64_t next_serial() {
        static std::atomic<std::uint64_t> made{0};
        return ++made;
    }
    std::uint64_t serial_ = next_serial();
};

// The store's decorations of an element or operation. They are always present with their
// initial values, so unregistering something never registered is harmless.
struct StoreDecor {
    std::shared_ptr<RenderCache> cache;
    std::shared_ptr<const void> icon; // the tree's cached icon, opaque here
    // The untransformed box, cached for the matrix it was made under; made only for what the
    // selection's bounds take in (emphasized elements), so the many others carry a null
    // pointer rather than the box and matrix. A copy of a decoration starts without it.
    struct CachedBounds {
        std::optional<geom::BBox> box;
        geom::Matrix matrix;
    };
    struct BoundsSlot {
        BoundsSlot() = default;
        BoundsSlot(const BoundsSlot&) {}
        BoundsSlot(BoundsSlot&&) noexcept = default;
        BoundsSlot& operator=(const BoundsSlot&) {
            cached.reset();
            return *this;
        }
        BoundsSlot& operator=(BoundsSlot&&) noexcept = default;
        void reset() { cached.reset(); }
        std::unique_ptr<CachedBounds> cached;
    } bounds;
    bool selected = false;
    bool emphasized = false;
    bool highlighted = false;
};

struct TextPayload {
    std::string text = {};
    double x = 0.0, y = 0.0; // anchor point, before the matrix
    double font_size = 16.0;
    std::string font_family = {};
    std::string font_weight = "normal";
    std::string font_style = "normal";
    std::string anchor = "start";
    // The extent the renderer last measured, in the text's own units (0 until drawn).
    double width = 0.0, height = 0.0;
};

struct ImagePayload {
    // Pixels are shared and never written through: a job that took this image keeps it even
    // when the element gets a new picture.
    std::shared_ptr<const image::Image> image;
    // The picture's own raster step; when absent the value "raster_step" is used.
    std::optional<std::int64_t> raster_step;
};

// Most elements are paths: the text, several times a path's size, is boxed so that a path's
// element does not carry its room.
using Payload = std::variant<geom::Path, Boxed<TextPayload>, ImagePayload>;

class Element;
using ElementPtr = std::shared_ptr<Element>;

class Element final : public Object {
public:
    explicit Element(Payload payload = geom::Path{})
        : payload(std::move(payload)) {}
    static ElementPtr make(Payload payload) {
        return std::make_shared<Element>(std::move(payload));
    }

    Payload payload;
    geom::Matrix matrix;
    // Absent altogether (nullopt), "none" (a Color without value) or a colour.
    std::optional<geom::Color> stroke;
    std::optional<geom::Color> fill;
    std::optional<double> stroke_width;
    ValueTable values;
    StoreDecor deco;

    bool is_path() const { return std::holds_alternative<geom::Path>(payload); }
    bool is_text() const { return std::holds_alternative<Boxed<TextPayload>>(payload); }
    bool is_image() const { return std::holds_alternative<ImagePayload>(payload); }
    const geom::Path* path() const { return std::get_if<geom::Path>(&payload); }
    geom::Path* path() { return std::get_if<geom::Path>(&payload); }
    const TextPayload* text() const {
        auto box = std::get_if<Boxed<TextPayload>>(&payload);
        return box ? &**box : nullptr;
    }
    TextPayload* text() {
        auto box = std::get_if<Boxed<TextPayload>>(&payload);
        return box ? &**box : nullptr;
    }
    const ImagePayload* image() const { return std::get_if<ImagePayload>(&payload); }

    // Whether the stroke is a colour with a value (what classification keys on).
    bool has_stroke_value() const { return stroke && stroke->has_value(); }

    // A copy of the element with fresh decorations; picture pixels stay shared.
    ElementPtr clone() const;

    // The box of the geometry without the matrix: the path's exact bounds, the picture's
    // (0, 0, width, height). Nothing for a text, an empty path or an empty picture.
    std::optional<geom::BBox> untransformed_bbox() const;
    // The rule used for the selection bounds: the untransformed box's four corners mapped
    // through the matrix.
    std::optional<geom::BBox> corners_bbox() const;
    // The tight box of the transformed geometry (differs from corners_bbox under rotation).
    std::optional<geom::BBox> transformed_bbox() const;

    // The geometry an operation plots, in scene units: the path with its matrix applied; a
    // picture's box as a closed rectangle through (x0, y0), (x0, y1), (x1, y1), (x1, y0); an
    // empty path for a text.
    geom::Path plot_path() const;

    // A text value as a whole number; nothing when absent or not a number.
    std::optional<std::int64_t> int_value(std::string_view name) const;
    // The raster step a picture is engraved at: its own, else the value "raster_step", else 1.
    std::int64_t raster_step() const;

    // The one text form listings show: Path(stroke='#000000', d='M 0,0 L 10,0'),
    // Text('words', ...), Image(width=4, height=3, mode='RGBA', transform='matrix(...)').
    std::string repr() const override;
};

} // namespace vantrel::elements
