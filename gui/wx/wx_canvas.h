#pragma once
// The element renderer's canvas over a toolkit graphics context: the window's paint and the
// picture canvas draw through it. The context is borrowed; it must outlive the canvas or be
// handed over again with set_context. Elements' slots keep the toolkit path, bitmap and font
// made for them, and a layer keeps a whole frame as one picture.
#include "gui/render/canvas.h"

#include <memory>
#include <tuple>
#include <utility>
#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace vantrel::gui {
class CairoBatch;
}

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
    explicit WxCanvas(wxGraphicsContext* gc = nullptr);
    ~WxCanvas() override;

    void push() override;
    void pop() override;
    void concat(const geom::Matrix& m) override;
    geom::Matrix transform() const override;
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

    void fill_path(const geom::Path& path, CacheSlot& slot) override;
    void stroke_path(const geom::Path& path, CacheSlot& slot) override;
    TextExtent measure_text(const std::string& text, const Font& font, CacheSlot& slot) override;
    void draw_text(const std::string& text, double x, double y, const Font& font,
                   CacheSlot& slot) override;
    void draw_image(const image::Image& picture, double width, double height,
                    CacheSlot& slot) override;

    bool begin_layer() override;
    bool resume_layer(const CacheSlot& slot) override;
    void end_layer(CacheSlot& slot) override;
    bool draw_layer(const CacheSlot& slot, const geom::Matrix& placement = {}) override;

protected:
    // Drawing without a context does nothing. A context over a picture of the canvas's own
    // (no one else draws on it meanwhile) may have its paths queued and drawn in bands.
    void set_context(wxGraphicsContext* gc, bool own_picture = false);

private:
    struct Layer;
    // The picture's width and height in pixels.
    std::pair<double, double> size() const;
    // Starts a layer over onto (cairo's picture of the canvas's size), or over a new
    // transparent picture when null.
    bool open_layer(cairo_surface_t* onto);
    // Sets the context's font unless it already is this one; a slot keeps the toolkit's font.
    void use_font(const Font& font, CacheSlot* slot);
    const wxGraphicsPath& cached_path(const geom::Path& path, CacheSlot& slot);
    // The toolkit's pen and brush made from the last set ones, for the drawing the toolkit does.
    void apply_toolkit_pen();
    void apply_toolkit_brush();
    // True when the pen is drawn on the cairo context directly (solid, of some width).
    bool native_pen() const;
    // Draws the queued paths: before anything else is drawn, and before the picture is read.
    void flush();
    void native_draw(const geom::Path& path, CacheSlot* slot, bool stroke);
    TextExtent measure(const std::string& text, const Font& font, CacheSlot* slot);
    void write(const std::string& text, double x, double y, const Font& font, CacheSlot* slot,
               double angle);

    wxGraphicsContext* gc_;
    int depth_ = 0; // pushes not yet popped, so an unmatched pop is ignored
    // The context's own cairo context when paths are drawn on it directly, else null.
    cairo_t* cairo_ = nullptr;
    // The same whenever the toolkit draws with cairo, also with its half-pixel offset (the
    // window's context has it): layers are cairo's pictures, drawn on again and shown through it.
    cairo_t* layer_cairo_ = nullptr;
    std::unique_ptr<CairoBatch> batch_;
    PenDash dash_ = PenDash::solid;
    using PenKey = std::tuple<geom::Color, double, PenDash>;
    // The pen and brush last set (none: transparent), and those the toolkit context holds, so
    // that the toolkit's are made only when it draws and the style changed.
    std::optional<PenKey> pen_, toolkit_pen_;
    std::optional<geom::Color> brush_, toolkit_brush_;
    std::optional<Font> font_;
    std::unique_ptr<Layer> layer_;
};

} // namespace vantrel::gui
