#pragma once
// The element renderer's canvas over a toolkit graphics context: the window's paint and the
// picture canvas draw through it. The context is borrowed; it must outlive the canvas or be
// handed over again with set_context.
#include "gui/render/canvas.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

namespace vantrel::gui {

// The toolkit's colour of a colour with a value, alpha kept.
wxColour to_wx_colour(const geom::Color& colour);
// Pictures between the project's image type and the toolkit's: any mode in, RGBA with alpha
// out; the way back is RGB.
wxImage to_wx_image(const image::Image& picture);
image::Image from_wx_image(const wxImage& picture);
// The path's segments in a new path of the context, untransformed; arcs become cubics.
wxGraphicsPath make_path(wxGraphicsContext& gc, const geom::Path& path);
// A bold sans-serif font at size points, then the words family, style and weight as the
// platform's font description; a description the platform refuses keeps the bold font.
wxFont make_font(const Font& font, double points);

class WxCanvas : public Canvas {
public:
    explicit WxCanvas(wxGraphicsContext* gc = nullptr)
        : gc_(gc) {}

    void push() override;
    void pop() override;
    void concat(const geom::Matrix& m) override;
    void set_pen(std::optional<geom::Color> colour, double width) override;
    void set_brush(std::optional<geom::Color> colour) override;
    void set_dash(PenDash dash) override { dash_ = dash; }
    void fill_path(const geom::Path& path) override;
    void stroke_path(const geom::Path& path) override;
    TextExtent measure_text(const std::string& text, const Font& font) override;
    void draw_text(const std::string& text, double x, double y, const Font& font) override;
    void draw_rotated_text(const std::string& text, double x, double y, const Font& font,
                           double angle) override;
    void draw_image(const image::Image& picture, double width, double height) override;

protected:
    // Drawing without a context does nothing.
    void set_context(wxGraphicsContext* gc) {
        gc_ = gc;
        depth_ = 0;
    }

private:
    // Sets the context's font unless it already is this one.
    void use_font(const Font& font);

    wxGraphicsContext* gc_;
    int depth_ = 0; // pushes not yet popped, so an unmatched pop is ignored
    bool has_pen_ = false, has_brush_ = false;
    PenDash dash_ = PenDash::solid;
    std::optional<Font> font_;
};

} // namespace vantrel::gui
