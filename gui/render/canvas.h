#pragma once
// What the element renderer draws on: a stack of transforms, one pen and one brush, and
// paths, texts and pictures in the present transform's coordinates. The window's canvas, the
// headless raster canvas and the tests' recording canvas implement it.
#include "platform/geom/color.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path.h"
#include "platform/image/image.h"

#include <optional>
#include <string>

namespace vantrel::gui {

struct Font {
    std::string family;
    std::string weight = "normal";
    double size = 16.0; // in the present transform's units
};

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

    virtual void fill_path(const geom::Path& path) = 0;
    virtual void stroke_path(const geom::Path& path) = 0;
    // Text whose top-left corner is at (x, y).
    virtual void draw_text(const std::string& text, double x, double y, const Font& font) = 0;
    // The picture stretched over (0, 0) .. (width, height).
    virtual void draw_image(const image::Image& picture, double width, double height) = 0;
};

} // namespace vantrel::gui
