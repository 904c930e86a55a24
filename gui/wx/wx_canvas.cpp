#include "gui/wx/wx_canvas.h"

#include "gui/wx/zmatrix.h"
#include "platform/image/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace vantrel::gui {

wxColour to_wx_colour(const geom::Color& colour) {
    return wxColour(
        static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
        static_cast<unsigned char>(colour.blue()), static_cast<unsigned char>(colour.alpha()));
}

wxImage to_wx_image(const image::Image& picture) {
    const image::Image rgba = image::to_rgba(picture);
    const int w = rgba.width(), h = rgba.height();
    wxImage out(w, h, false);
    out.InitAlpha();
    unsigned char* rgb = out.GetData();
    unsigned char* alpha = out.GetAlpha();
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = rgba.pixels().ptr<unsigned char>(y);
        for (int x = 0; x < w; ++x, row += 4) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            std::memcpy(rgb + 3 * i, row, 3);
            alpha[i] = row[3];
        }
    }
    return out;
}

image::Image from_wx_image(const wxImage& picture) {
    image::Image out(picture.GetWidth(), picture.GetHeight(), image::Mode::rgb);
    cv::Mat& pixels = out.writable_pixels();
    const unsigned char* rgb = picture.GetData();
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(pixels.ptr<unsigned char>(y),
                    rgb + static_cast<std::size_t>(y) * out.width() * 3,
                    static_cast<std::size_t>(out.width()) * 3);
    return out;
}

wxGraphicsPath make_path(wxGraphicsContext& gc, const geom::Path& path) {
    wxGraphicsPath out = gc.CreatePath();
    if (const auto first = path.first_point())
        out.MoveToPoint(first->x, first->y);
    for (const geom::Segment& segment : path) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, geom::Move>) {
                    out.MoveToPoint(s.end.x, s.end.y);
                } else if constexpr (std::is_same_v<S, geom::Line>) {
                    out.AddLineToPoint(s.end.x, s.end.y);
                } else if constexpr (std::is_same_v<S, geom::Close>) {
                    out.CloseSubpath();
                } else if constexpr (std::is_same_v<S, geom::QuadraticBezier>) {
                    out.AddQuadCurveToPoint(s.control.x, s.control.y, s.end.x, s.end.y);
                } else if constexpr (std::is_same_v<S, geom::CubicBezier>) {
                    out.AddCurveToPoint(s.control1.x, s.control1.y, s.control2.x, s.control2.y,
                                        s.end.x, s.end.y);
                } else {
                    s.for_each_cubic([&](const geom::CubicBezier& c) {
                        out.AddCurveToPoint(c.control1.x, c.control1.y, c.control2.x, c.control2.y,
                                            c.end.x, c.end.y);
                    });
                }
            },
            segment);
    }
    return out;
}

wxFont make_font(const Font& font, double points) {
    // A family is always named: without one the toolkit looks up the desktop's font, which
    // needs a display.
    wxFont out(wxFontInfo(std::max(points, 0.01)).Bold().Family(wxFONTFAMILY_SWISS));
    std::string description;
    for (const std::string& word : {font.family, font.style, font.weight})
        if (!word.empty())
            description += word + " ";
    if (!font.family.empty()) {
        description += fmt::format("{}", static_cast<long>(std::lround(points)));
        wxFont described = out;
        if (described.SetNativeFontInfoUserDesc(wxString::FromUTF8(description)) &&
            described.IsOk())
            out = described;
    }
    out.SetFractionalPointSize(std::max(points, 0.01));
    return out;
}

void WxCanvas::push() {
    if (!gc_)
        return;
    gc_->PushState();
    ++depth_;
}

void WxCanvas::pop() {
    if (!gc_ || depth_ == 0)
        return;
    gc_->PopState();
    --depth_;
}

void WxCanvas::concat(const geom::Matrix& m) {
    if (gc_)
        gc_->ConcatTransform(gc_->CreateMatrix(ZMatrix(m)));
}

void WxCanvas::set_pen(std::optional<geom::Color> colour, double width) {
    if (!gc_)
        return;
    has_pen_ = colour && colour->has_value() && colour->alpha() > 0;
    if (has_pen_) {
        const wxPenStyle style = dash_ == PenDash::dot          ? wxPENSTYLE_DOT
                                 : dash_ == PenDash::short_dash ? wxPENSTYLE_SHORT_DASH
                                                                : wxPENSTYLE_SOLID;
        gc_->SetPen(
            gc_->CreatePen(wxGraphicsPenInfo(to_wx_colour(*colour)).Width(width).Style(style)));
    } else
        gc_->SetPen(*wxTRANSPARENT_PEN);
}

void WxCanvas::set_brush(std::optional<geom::Color> colour) {
    if (!gc_)
        return;
    has_brush_ = colour && colour->has_value() && colour->alpha() > 0;
    if (has_brush_)
        gc_->SetBrush(gc_->CreateBrush(wxBrush(to_wx_colour(*colour))));
    else
        gc_->SetBrush(*wxTRANSPARENT_BRUSH);
}

void WxCanvas::fill_path(const geom::Path& path) {
    if (gc_ && has_brush_)
        gc_->FillPath(make_path(*gc_, path), wxWINDING_RULE);
}

void WxCanvas::stroke_path(const geom::Path& path) {
    if (gc_ && has_pen_)
        gc_->StrokePath(make_path(*gc_, path));
}

void WxCanvas::use_font(const Font& font) {
    if (font_ && font_->family == font.family && font_->style == font.style &&
        font_->weight == font.weight && font_->size == font.size && font_->colour == font.colour)
        return;
    // The context's fonts are in points at its resolution; the canvas's sizes are in its units.
    wxDouble dpi_x = 96, dpi_y = 96;
    gc_->GetDPI(&dpi_x, &dpi_y);
    const double points = font.size * 72.0 / (dpi_y > 0 ? dpi_y : 96.0);
    gc_->SetFont(gc_->CreateFont(make_font(font, points), to_wx_colour(font.colour)));
    font_ = font;
}

TextExtent WxCanvas::measure_text(const std::string& text, const Font& font) {
    if (!gc_ || text.empty())
        return {};
    use_font(font);
    wxDouble width = 0, height = 0;
    gc_->GetTextExtent(wxString::FromUTF8(text), &width, &height, nullptr, nullptr);
    return {width, height};
}

void WxCanvas::draw_text(const std::string& text, double x, double y, const Font& font) {
    if (!gc_ || text.empty())
        return;
    use_font(font);
    gc_->DrawText(wxString::FromUTF8(text), x, y);
}

void WxCanvas::draw_rotated_text(const std::string& text, double x, double y, const Font& font,
                                 double angle) {
    if (!gc_ || text.empty())
        return;
    use_font(font);
    gc_->DrawText(wxString::FromUTF8(text), x, y, angle);
}

void WxCanvas::draw_image(const image::Image& picture, double width, double height) {
    if (!gc_ || picture.width() <= 0 || picture.height() <= 0)
        return;
    gc_->DrawBitmap(gc_->CreateBitmapFromImage(to_wx_image(picture)), 0, 0, width, height);
}

} // namespace vantrel::gui
