/*
 * Records each drawing call as one line of text in operations, with coordinates already passed
 * through the transform stack, so tests can compare drawings as strings. The transform calls only
 * update the stack. The pen and brush set beforehand decide the colour that a later fill or stroke
 * records, so the order of calls shapes the output. Text is measured at a fixed width per
 * character, so layout code gives predictable numbers.
 */
#pragma once
// A canvas that records what it is asked to draw, with points already mapped to window pixels,
// so tests read the drawing as text.
#include "gui/render/canvas.h"
#include "gui/render/transform_stack.h"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace vantrel::gui::testing {

class RecordingCanvas final : public Canvas {
public:
    // One entry per fill, stroke, text or image call, in call order.
    std::vector<std::string> operations;
    // Pen width and dash are public, so tests can check the last values set.
    double pen_width = 0.0;
    PenDash dash = PenDash::solid;

    void push() override { transforms_.push(); }
    void pop() override { transforms_.pop(); }
    void concat(const geom::Matrix& m) override { transforms_.concat(m); }
    geom::Matrix transform() const override { return transforms_.current(); }
    void set_pen(std::optional<geom::Color> colour, double width) override {
        pen_ = colour;
        pen_width = width;
    }
    void set_brush(std::optional<geom::Color> colour) override { brush_ = colour; }
    void set_dash(PenDash d) override { dash = d; }
    void fill_path(const geom::Path& path) override { record("fill", path, brush_); }
    void stroke_path(const geom::Path& path) override { record("stroke", path, pen_); }
    // A stand-in font: every character half the size wide, the size high.
    TextExtent measure_text(const std::string& text, const Font& font) override {
        // Text "abc" at size 10 measures 15 by 10; the count is of bytes in the string.
        return {0.5 * font.size * static_cast<double>(text.size()), font.size};
    }
    void draw_text(const std::string& text, double x, double y, const Font& font) override {
        const geom::Point at = transforms_.current().apply({x, y});
        operations.push_back(fmt::format("text '{}' at {:g},{:g} size {:g} scale {:g}", text, at.x,
                                         at.y, font.size, transforms_.current().mean_scale()));
    }
    void draw_rotated_text(const std::string& text, double x, double y, const Font& font,
                           double angle) override {
        draw_text(text, x, y, font);
        // Rotated text reuses the line draw_text pushed and appends the angle, so it records the
        // unrotated anchor point.
        operations.back() += fmt::format(" angle {:g}", angle);
    }
    void draw_image(const image::Image& picture, double width, double height) override {
        // Only the corners (0,0) and (width,height) are mapped, and under a rotation they need not
        // be the image's extremes.
        const geom::Point a = transforms_.current().apply({0, 0}),
                          b = transforms_.current().apply({width, height});
        operations.push_back(fmt::format("image {}x{} from {:g},{:g} to {:g},{:g}", picture.width(),
                                         picture.height(), a.x, a.y, b.x, b.y));
    }

private:
    void record(const char* what, const geom::Path& path, std::optional<geom::Color> colour) {
        // The box is taken in mapped coordinates. An empty box leaves only the kind and colour,
        // such as "fill none".
        const geom::BBox box = path.bbox(transforms_.current());
        std::string text = fmt::format("{} {}", what, colour ? colour->to_text() : "none");
        if (!box.empty()) {
            const geom::BBox& mapped = box;
            text += fmt::format(" {:g},{:g},{:g},{:g}", mapped.min_x, mapped.min_y, mapped.max_x,
                                mapped.max_y);
        }
        operations.push_back(text);
    }

    TransformStack transforms_;
    std::optional<geom::Color> pen_, brush_;
};

} // namespace vantrel::gui::testing
