#pragma once
// What the element renderer draws on: a stack of transforms, one pen and one brush, and
// paths, texts and pictures in the present transform's coordinates. The window's canvas, the
// headless raster canvas and the tests' recording canvas implement it.
#include "kernel/elements/element.h"
#include "platform/geom/color.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path.h"
#include "platform/image/image.h"

#include <memory>
#include <optional>
#include <string>

namespace vantrel::gui {

struct Font {
    std::string family;
    std::string weight = "normal";
    double size = 16.0; // in the present transform's units
    geom::Color colour = geom::Color::from_rgb(0, 0, 0);
    std::string style = "normal";
};

// A text's measured box in the present transform's units: its advance and its line height.
struct TextExtent {
    double width = 0.0;
    double height = 0.0;
};

// How the pen's line is broken: the scene's selection box is dotted, its rubber band dashed.
enum class PenDash { solid, dot, short_dash };

// What a canvas keeps for one element between frames (a toolkit path, bitmap or font). The
// renderer holds it in the element's cache slot, which the element store empties when the
// element's geometry changes; a canvas that finds another canvas's kind there replaces it.
using CacheSlot = std::shared_ptr<elements::RenderCache>;

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void push() = 0;
    virtual void pop() = 0;
    // The next drawing goes through m first, then the present transform.
    virtual void concat(const geom::Matrix& m) = 0;

    // No colour is the transparent pen or brush. The pen's width is in the present transform's
    // units, as the toolkit's graphics contexts take it.
    virtual void set_pen(std::optional<geom::Color> colour, double width) = 0;
    virtual void set_brush(std::optional<geom::Color> colour) = 0;
    // The dash of the pens set from now on; a canvas that cannot dash draws solid lines.
    virtual void set_dash(PenDash) {}

    virtual void fill_path(const geom::Path& path) = 0;
    virtual void stroke_path(const geom::Path& path) = 0;
    virtual TextExtent measure_text(const std::string& text, const Font& font) = 0;
    // Text whose top-left corner is at (x, y), in the font's colour.
    virtual void draw_text(const std::string& text, double x, double y, const Font& font) = 0;
    // The same turned by angle radians about (x, y) as the toolkit turns text: a positive
    // angle turns it anticlockwise on screen, so -pi/2 reads downward.
    virtual void draw_rotated_text(const std::string& text, double x, double y, const Font& font,
                                   double angle) {
        draw_text(text, x, y, font);
    }
    // The picture stretched over (0, 0) .. (width, height).
    virtual void draw_image(const image::Image& picture, double width, double height) = 0;

    // The same drawing, reusing and filling an element's slot; a canvas that keeps nothing
    // ignores it.
    virtual void fill_path(const geom::Path& path, CacheSlot&) { fill_path(path); }
    virtual void stroke_path(const geom::Path& path, CacheSlot&) { stroke_path(path); }
    virtual TextExtent measure_text(const std::string& text, const Font& font, CacheSlot&) {
        return measure_text(text, font);
    }
    virtual void draw_text(const std::string& text, double x, double y, const Font& font,
                           CacheSlot&) {
        draw_text(text, x, y, font);
    }
    virtual void draw_image(const image::Image& picture, double width, double height, CacheSlot&) {
        draw_image(picture, width, height);
    }

    // Layers keep a whole frame as one picture. Between begin_layer (true when this canvas
    // can) and end_layer the drawing goes into a picture of the canvas's size, which end_layer
    // keeps in slot without drawing it; draw_layer draws a kept one and is false when it cannot
    // (another canvas's, or another size). placement maps the picture's pixels to the canvas's
    // (a shift, or the scaling from the view it was taken under to the present one); a picture
    // placed other than by whole pixels is smoothed.
    virtual bool begin_layer() { return false; }
    // The same, the drawing going on over a picture kept from this canvas's kind and size
    // (which end_layer keeps again); false when it cannot.
    virtual bool resume_layer(const CacheSlot&) { return false; }
    virtual void end_layer(CacheSlot&) {}
    virtual bool draw_layer(const CacheSlot&, const geom::Matrix& placement = {}) { return false; }
    // The present transform, from the canvas's own units to its pixels.
    virtual geom::Matrix transform() const = 0;
};

} // namespace vantrel::gui
