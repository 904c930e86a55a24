/*
 * Draws the renderer's canvas calls through a toolkit graphics context, sending paths to cairo's
 * own context when the toolkit draws with cairo and to the toolkit's path, pen and brush calls
 * otherwise. set_context resets all drawing state. For a context over an image surface the canvas
 * owns, it also makes a CairoBatch that queues paths. Queued paths must be drawn by flush before
 * any toolkit drawing, and before the picture is read or the context changes, so that drawing
 * order holds. Pens and brushes are only recorded when set and turned into toolkit objects when
 * the toolkit draws. Layers swap in an inner context over a fresh or kept picture until end_layer
 * stores it in a slot for draw_layer.
 */
#include "gui/wx/wx_canvas.h"

#include "gui/wx/cairo_batch.h"
#include "gui/wx/cairo_drawing.h"
#include "gui/wx/zmatrix.h"
#include "platform/image/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <utility>

namespace vantrel::gui {

// Each channel is narrowed to unsigned char; alpha is passed on so translucent brushes and pens
// stay translucent.
wxColour to_wx_colour(const geom::Color& colour) {
    return wxColour(
        static_cast<unsigned char>(colour.red()), static_cast<unsigned char>(colour.green()),
        static_cast<unsigned char>(colour.blue()), static_cast<unsigned char>(colour.alpha()));
}

wxImage to_wx_image(const image::Image& picture) {
    // Converting first gives four bytes a pixel whatever the source mode; the loop takes the first
    // three as RGB and the fourth as alpha.
    const image::Image rgba = image::to_rgba(picture);
    const int w = rgba.width(), h = rgba.height();
    // Created without clearing: every pixel and alpha byte is written below.
    wxImage out(w, h, false);
    out.InitAlpha();
    unsigned char* rgb = out.GetData();
    unsigned char* alpha = out.GetAlpha();
    for (int y = 0; y < h; ++y) {
        // Rows are read one at a time through ptr, while the toolkit's buffers are packed and
        // indexed y * w + x; for width 10, pixel (2, 1) has i = 12, RGB bytes 36..38.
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
    // Alpha is dropped; each row copies width * 3 packed bytes from the toolkit's buffer.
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
    // The path's first point opens the toolkit path, so a path whose first segment is not a move
    // still starts where it should.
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
                    // Any other segment kind is added as the cubics for_each_cubic yields for it.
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
    // Joins the non-empty words, each followed by a space, e.g. family "DejaVu Sans" and weight
    // "bold" give "DejaVu Sans bold ".
    std::string description;
    for (const std::string& word : {font.family, font.style, font.weight})
        if (!word.empty())
            description += word + " ";
    // Only a named family is tried as a description; the size is appended rounded, so 11.6 points
    // gives "DejaVu Sans bold 12".
    if (!font.family.empty()) {
        description += fmt::format("{}", static_cast<long>(std::lround(points)));
        // Parsed into a copy so that a refused or invalid description leaves the bold fallback
        // untouched.
        wxFont described = out;
        if (described.SetNativeFontInfoUserDesc(wxString::FromUTF8(description)) &&
            described.IsOk())
            out = described;
    }
    // Set last because the description carries only whole points; the 0.01 floor keeps a zero or
    // negative size a valid font.
    out.SetFractionalPointSize(std::max(points, 0.01));
    return out;
}

namespace {

struct PathCache final : elements::RenderCache {
    wxGraphicsPath path;
    // A null path is what cached_path sees as released and rebuilds.
    void release() override { path = wxGraphicsPath(); }
};

struct BitmapCache final : elements::RenderCache {
    wxGraphicsBitmap bitmap;
    void release() override { bitmap = wxGraphicsBitmap(); }
};

struct FontCache final : elements::RenderCache {
    Font font;
    // The font and point size it was made for, so use_font can tell when the kept toolkit font no
    // longer matches.
    double points = 0.0;
    wxGraphicsFont toolkit_font;
    void release() override { toolkit_font = wxGraphicsFont(); }
};

// A kept frame: cairo's own picture when the canvas drew with cairo (shown again without a
// copy into the toolkit's), else the toolkit's bitmap.
struct LayerCache final : elements::RenderCache {
    cairo_surface_t* surface = nullptr;
    wxGraphicsBitmap bitmap;
    int width = 0, height = 0;
    LayerCache() = default;
    // Not copyable because it owns one reference to surface, dropped by release or the destructor.
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;
    ~LayerCache() override { release(); }
    void release() override {
        bitmap = wxGraphicsBitmap();
        if (surface)
            cairo_surface_destroy(surface);
        surface = nullptr;
    }
};

// Colour is compared too, because the toolkit font is created with the font's colour.
bool same_font(const Font& a, const Font& b) {
    return a.family == b.family && a.style == b.style && a.weight == b.weight && a.size == b.size &&
           a.colour == b.colour;
}

// Reuses the slot's cache when it already holds a C; otherwise whatever the slot held, even a
// cache of another kind, is replaced by a new C and fresh is set.
template <class C> C& slot_of(CacheSlot& slot, bool& fresh) {
    auto* cache = dynamic_cast<C*>(slot.get());
    fresh = cache == nullptr;
    if (fresh) {
        auto made = std::make_shared<C>();
        cache = made.get();
        slot = std::move(made);
    }
    return *cache;
}

} // namespace

// The frame drawn between begin_layer and end_layer: a transparent picture of the context's
// size with its own context, which stands in for the borrowed one meanwhile.
struct WxCanvas::Layer {
    wxImage pixels;                     // the toolkit's picture, or
    cairo_surface_t* surface = nullptr; // cairo's, when the borrowed context is cairo's own
    std::unique_ptr<wxGraphicsContext> gc;
    wxGraphicsContext* outer = nullptr;
    // The outer context's push depth, restored by end_layer because set_context zeroes depth_.
    int outer_depth = 0;
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    ~Layer() {
        // The context goes before the surface so its reference is dropped first.
        gc.reset();
        if (surface)
            cairo_surface_destroy(surface);
    }
};

WxCanvas::WxCanvas(wxGraphicsContext* gc)
    : gc_(nullptr) {
    set_context(gc);
}

WxCanvas::~WxCanvas() {
    // Queued paths are drawn before the canvas goes, so none are lost from the picture.
    flush();
}

void WxCanvas::flush() {
    if (batch_)
        batch_->flush();
}

void WxCanvas::native_draw(const geom::Path& path, CacheSlot* slot, bool stroke) {
    // With a batch, the path is made into a cairo path, kept in the slot when one is given, and
    // queued with the pen's colour and width or the brush.
    if (batch_) {
        auto kept = cairo_path_of(cairo_, path, slot);
        if (stroke)
            batch_->stroke(std::move(kept), std::get<0>(*pen_), std::get<1>(*pen_));
        else
            batch_->fill(std::move(kept), *brush_);
        return;
    }
    if (stroke) {
        // A pen thin on the picture (most of a large design's, zoomed out) is painted straight
        // on it, as the queued drawing does.
        if (const auto rows = thin_stroke_rows(cairo_)) {
            const auto kept = cairo_path_of(cairo_, path, slot);
            cairo_matrix_t matrix;
            cairo_get_matrix(cairo_, &matrix);
            cairo_surface_t* target = cairo_get_target(cairo_);
            // The surface is flushed before stroke_thin writes its pixels and marked dirty
            // afterwards, so cairo knows they changed; a false result falls through to an ordinary
            // stroke.
            cairo_surface_flush(target);
            if (stroke_thin(*rows, kept->path, matrix, std::get<0>(*pen_), std::get<1>(*pen_),
                            cairo_get_tolerance(cairo_))) {
                cairo_surface_mark_dirty(target);
                return;
            }
        }
    }
    if (slot)
        set_cairo_path(cairo_, path, *slot);
    else
        set_cairo_path(cairo_, path);
    if (stroke)
        cairo_stroke_with(cairo_, std::get<0>(*pen_), std::get<1>(*pen_));
    else
        cairo_fill_with(cairo_, *brush_);
}

void WxCanvas::set_context(wxGraphicsContext* gc, bool own_picture) {
    // Queued paths go onto the old context before its batch is dropped.
    flush();
    batch_.reset();
    gc_ = gc;
    cairo_ = gc ? native_cairo(*gc) : nullptr;
    layer_cairo_ = gc ? cairo_of(*gc) : nullptr;
    // Batching needs both a picture of the canvas's own and an image surface under cairo.
    if (cairo_ && own_picture &&
        cairo_surface_get_type(cairo_get_target(cairo_)) == CAIRO_SURFACE_TYPE_IMAGE)
        batch_ = std::make_unique<CairoBatch>(cairo_);
    // The new context has its own state, so depth and all styles start empty; resetting
    // toolkit_pen_ and toolkit_brush_ forces the next apply to set them, and callers must set pen
    // and brush again, even after begin_layer.
    depth_ = 0;
    pen_.reset();
    toolkit_pen_.reset();
    brush_.reset();
    toolkit_brush_.reset();
    font_.reset();
}

void WxCanvas::push() {
    if (!gc_)
        return;
    gc_->PushState();
    ++depth_;
}

void WxCanvas::pop() {
    // An unmatched pop does nothing, so the toolkit's state stack is never popped past this
    // canvas's pushes.
    if (!gc_ || depth_ == 0)
        return;
    gc_->PopState();
    --depth_;
}

void WxCanvas::concat(const geom::Matrix& m) {
    // The transform goes through cairo when it is present, otherwise through the toolkit's matrix.
    if (cairo_)
        cairo_concat(cairo_, m);
    else if (gc_)
        gc_->ConcatTransform(gc_->CreateMatrix(ZMatrix(m)));
}

geom::Matrix WxCanvas::transform() const {
    if (!gc_)
        return {};
    wxDouble a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    gc_->GetTransform().Get(&a, &b, &c, &d, &e, &f);
    return geom::Matrix(a, b, c, d, e, f);
}

void WxCanvas::set_pen(std::optional<geom::Color> colour, double width) {
    // A missing, valueless or fully transparent colour removes the pen, so strokes do nothing. The
    // dash is captured here, so set_dash must come before set_pen to take effect.
    if (colour && colour->has_value() && colour->alpha() > 0)
        pen_ = PenKey(*colour, width, dash_);
    else
        pen_.reset();
}

void WxCanvas::set_brush(std::optional<geom::Color> colour) {
    if (colour && colour->has_value() && colour->alpha() > 0)
        brush_ = *colour;
    else
        brush_.reset();
}

void WxCanvas::apply_toolkit_pen() {
    // Equal keys, both empty included, mean the toolkit context already holds this pen.
    if (toolkit_pen_ == pen_)
        return;
    toolkit_pen_ = pen_;
    if (!pen_) {
        gc_->SetPen(*wxTRANSPARENT_PEN);
        return;
    }
    const auto& [colour, width, dash] = *pen_;
    const wxPenStyle style = dash == PenDash::dot          ? wxPENSTYLE_DOT
                             : dash == PenDash::short_dash ? wxPENSTYLE_SHORT_DASH
                                                           : wxPENSTYLE_SOLID;
    // Butt ends and mitred corners, as the drawings' own format draws strokes by default.
    gc_->SetPen(gc_->CreatePen(wxGraphicsPenInfo(to_wx_colour(colour))
                                   .Width(width)
                                   .Style(style)
                                   .Cap(wxCAP_BUTT)
                                   .Join(wxJOIN_MITER)));
}

void WxCanvas::apply_toolkit_brush() {
    if (toolkit_brush_ == brush_)
        return;
    toolkit_brush_ = brush_;
    gc_->SetBrush(brush_ ? gc_->CreateBrush(wxBrush(to_wx_colour(*brush_)))
                         : gc_->CreateBrush(*wxTRANSPARENT_BRUSH));
}

bool WxCanvas::native_pen() const {
    // Dotted and dashed pens and zero widths go through the toolkit's pen instead.
    return cairo_ && pen_ && std::get<2>(*pen_) == PenDash::solid && std::get<1>(*pen_) > 0;
}

void WxCanvas::fill_path(const geom::Path& path) {
    if (!gc_ || !brush_)
        return;
    // Fills always take the cairo route when it is present, whatever the dash; the toolkit fill
    // uses the winding rule.
    if (cairo_) {
        native_draw(path, nullptr, false);
        return;
    }
    apply_toolkit_brush();
    gc_->FillPath(make_path(*gc_, path), wxWINDING_RULE);
}

void WxCanvas::stroke_path(const geom::Path& path) {
    if (!gc_ || !pen_)
        return;
    if (native_pen()) {
        native_draw(path, nullptr, true);
        return;
    }
    // Queued paths are drawn first so they stay beneath this toolkit stroke.
    flush();
    apply_toolkit_pen();
    gc_->StrokePath(make_path(*gc_, path));
}

const wxGraphicsPath& WxCanvas::cached_path(const geom::Path& path, CacheSlot& slot) {
    bool fresh = false;
    PathCache& cache = slot_of<PathCache>(slot, fresh);
    // The toolkit path is made once per slot and kept until the slot is emptied or released, even
    // if the element's geometry changes meanwhile.
    if (fresh || cache.path.IsNull())
        cache.path = make_path(*gc_, path);
    return cache.path;
}

void WxCanvas::fill_path(const geom::Path& path, CacheSlot& slot) {
    if (!gc_ || !brush_)
        return;
    if (cairo_) {
        native_draw(path, &slot, false);
        return;
    }
    apply_toolkit_brush();
    gc_->FillPath(cached_path(path, slot), wxWINDING_RULE);
}

void WxCanvas::stroke_path(const geom::Path& path, CacheSlot& slot) {
    if (!gc_ || !pen_)
        return;
    if (native_pen()) {
        native_draw(path, &slot, true);
        return;
    }
    flush();
    apply_toolkit_pen();
    gc_->StrokePath(cached_path(path, slot));
}

void WxCanvas::use_font(const Font& font, CacheSlot* slot) {
    // font_ is reset by set_context, so the first text on each context always sets its font.
    if (font_ && same_font(*font_, font))
        return;
    // The context's fonts are in points at its resolution; the canvas's sizes are in its units.
    wxDouble dpi_x = 96, dpi_y = 96;
    gc_->GetDPI(&dpi_x, &dpi_y);
    // Canvas units to points at the context's resolution: size 16 at 96 dpi gives 12 points; a
    // zero DPI falls back to 96.
    const double points = font.size * 72.0 / (dpi_y > 0 ? dpi_y : 96.0);
    if (slot) {
        bool fresh = false;
        FontCache& cache = slot_of<FontCache>(*slot, fresh);
        // Rebuilt also when the points differ for the same font, e.g. a context of another DPI.
        if (fresh || cache.toolkit_font.IsNull() || !same_font(cache.font, font) ||
            cache.points != points) {
            cache.font = font;
            cache.points = points;
            cache.toolkit_font =
                gc_->CreateFont(make_font(font, points), to_wx_colour(font.colour));
        }
        gc_->SetFont(cache.toolkit_font);
    } else {
        gc_->SetFont(gc_->CreateFont(make_font(font, points), to_wx_colour(font.colour)));
    }
    font_ = font;
}

TextExtent WxCanvas::measure(const std::string& text, const Font& font, CacheSlot* slot) {
    // Empty text measures as zero without setting a font.
    if (!gc_ || text.empty())
        return {};
    use_font(font, slot);
    wxDouble width = 0, height = 0;
    gc_->GetTextExtent(wxString::FromUTF8(text), &width, &height, nullptr, nullptr);
    return {width, height};
}

void WxCanvas::write(const std::string& text, double x, double y, const Font& font, CacheSlot* slot,
                     double angle) {
    if (!gc_ || text.empty())
        return;
    use_font(font, slot);
    // Queued paths are drawn before the text so it lands above them.
    flush();
    gc_->DrawText(wxString::FromUTF8(text), x, y, angle);
}

TextExtent WxCanvas::measure_text(const std::string& text, const Font& font) {
    return measure(text, font, nullptr);
}

TextExtent WxCanvas::measure_text(const std::string& text, const Font& font, CacheSlot& slot) {
    return measure(text, font, &slot);
}

void WxCanvas::draw_text(const std::string& text, double x, double y, const Font& font) {
    write(text, x, y, font, nullptr, 0.0);
}

void WxCanvas::draw_text(const std::string& text, double x, double y, const Font& font,
                         CacheSlot& slot) {
    write(text, x, y, font, &slot, 0.0);
}

void WxCanvas::draw_rotated_text(const std::string& text, double x, double y, const Font& font,
                                 double angle) {
    write(text, x, y, font, nullptr, angle);
}

void WxCanvas::draw_image(const image::Image& picture, double width, double height) {
    if (!gc_ || picture.width() <= 0 || picture.height() <= 0)
        return;
    flush();
    // The picture is drawn at the origin, stretched over width by height under the current
    // transform.
    gc_->DrawBitmap(gc_->CreateBitmapFromImage(to_wx_image(picture)), 0, 0, width, height);
}

void WxCanvas::draw_image(const image::Image& picture, double width, double height,
                          CacheSlot& slot) {
    if (!gc_ || picture.width() <= 0 || picture.height() <= 0)
        return;
    bool fresh = false;
    BitmapCache& cache = slot_of<BitmapCache>(slot, fresh);
    // The bitmap is made once per slot; a changed picture is only seen after the slot is emptied.
    if (fresh || cache.bitmap.IsNull())
        cache.bitmap = gc_->CreateBitmapFromImage(to_wx_image(picture));
    flush();
    gc_->DrawBitmap(cache.bitmap, 0, 0, width, height);
}

std::pair<double, double> WxCanvas::size() const {
    // A layer's image surface gives the exact pixel size; other contexts report the toolkit's
    // size.
    if (layer_cairo_) {
        cairo_surface_t* target = cairo_get_target(layer_cairo_);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
            return {cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    }
    wxDouble w = 0, h = 0;
    gc_->GetSize(&w, &h);
    return {w, h};
}

bool WxCanvas::begin_layer() {
    return open_layer(nullptr);
}

bool WxCanvas::resume_layer(const CacheSlot& slot) {
    const auto* kept = dynamic_cast<const LayerCache*>(slot.get());
    // Only a kept cairo picture can be drawn on again; a toolkit bitmap cannot, so false is
    // returned.
    if (!gc_ || !layer_cairo_ || !kept || !kept->surface)
        return false;
    const auto [w, h] = size();
    // The sizes are compared truncated to whole pixels, as the kept frame recorded them.
    return static_cast<int>(w) == kept->width && static_cast<int>(h) == kept->height &&
           open_layer(kept->surface);
}

bool WxCanvas::open_layer(cairo_surface_t* onto) {
    // One layer at a time: a layer already open refuses another.
    if (!gc_ || layer_)
        return false;
    const auto [w, h] = size();
    // At least 1 by 1 and at most 64 million pixels; the negated test also turns away a NaN size.
    if (!(w >= 1 && h >= 1) || w * h > 64e6)
        return false;
    const int width = static_cast<int>(w), height = static_cast<int>(h);
    auto layer = std::make_unique<Layer>();
    if (layer_cairo_) {
        // A resumed layer takes its own reference and draws on the kept pixels in place.
        layer->surface = onto ? cairo_surface_reference(onto)
                              : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        // On failure the Layer destructor still destroys the surface it holds.
        if (cairo_surface_status(layer->surface) != CAIRO_STATUS_SUCCESS)
            return false;
        cairo_t* cr = cairo_create(layer->surface);
        layer->gc.reset(gc_->GetRenderer()->CreateContextFromNativeContext(cr));
        cairo_destroy(cr); // the toolkit's context holds its own reference
    } else {
        // Cleared, then alpha zeroed: a fully transparent picture.
        layer->pixels = wxImage(width, height, true);
        layer->pixels.InitAlpha();
        std::fill_n(layer->pixels.GetAlpha(), width * height, 0);
        layer->gc.reset(wxGraphicsContext::Create(layer->pixels));
    }
    if (!layer->gc)
        return false;
    // The layer copies antialiasing, interpolation and the current transform, so its drawing lands
    // on the same pixels as on the outer context.
    layer->gc->SetAntialiasMode(gc_->GetAntialiasMode());
    layer->gc->SetInterpolationQuality(gc_->GetInterpolationQuality());
    layer->gc->SetTransform(layer->gc->CreateMatrix(ZMatrix(transform())));
    layer->outer = gc_;
    layer->outer_depth = depth_;
    wxGraphicsContext* inner = layer->gc.get();
    layer_ = std::move(layer);
    // The layer's picture is the canvas's own, so its image surface may batch.
    set_context(inner, true);
    return true;
}

void WxCanvas::end_layer(CacheSlot& slot) {
    if (!layer_)
        return;
    // Moved out first, so layer_ is null and a repeated end_layer does nothing.
    std::unique_ptr<Layer> layer = std::move(layer_);
    // Queued paths must reach the layer's picture before its context is destroyed.
    flush();
    layer->gc.reset(); // the toolkit's picture gets its pixels back when its context goes
    // Back on the outer context, with styles reset and its push depth restored.
    set_context(layer->outer);
    depth_ = layer->outer_depth;
    auto kept = std::make_shared<LayerCache>();
    if (layer->surface) {
        cairo_surface_flush(layer->surface);
        // The surface's reference moves to the kept frame, so the Layer destructor no longer
        // destroys it.
        kept->surface = std::exchange(layer->surface, nullptr);
        kept->width = cairo_image_surface_get_width(kept->surface);
        kept->height = cairo_image_surface_get_height(kept->surface);
    } else {
        kept->width = layer->pixels.GetWidth();
        kept->height = layer->pixels.GetHeight();
        // Made only after the layer's context is gone, when the toolkit picture holds its pixels.
        kept->bitmap = gc_->CreateBitmapFromImage(layer->pixels);
    }
    // Replaces the slot's previous frame; on a resume the same surface stays alive through the
    // reference moved above.
    slot = kept;
}

bool WxCanvas::draw_layer(const CacheSlot& slot, const geom::Matrix& placement) {
    const auto* kept = dynamic_cast<const LayerCache*>(slot.get());
    // A non-invertible placement and a frame of another size are refused, so the caller draws the
    // frame again.
    if (!gc_ || !kept || !placement.inverse())
        return false;
    const auto [w, h] = size();
    if (static_cast<int>(w) != kept->width || static_cast<int>(h) != kept->height)
        return false;
    flush();
    if (kept->surface) {
        // Cairo's picture is shown only where cairo draws; the toolkit's offset is for its
        // pens, so the picture is painted on cairo's context itself.
        cairo_t* cr = layer_cairo_;
        if (!cr)
            return false;
        cairo_save(cr);
        // Identity first, so the placement is in device pixels and ignores the canvas's current
        // transform.
        cairo_identity_matrix(cr);
        const cairo_matrix_t m{placement.a, placement.b, placement.c,
                               placement.d, placement.e, placement.f};
        cairo_transform(cr, &m);
        cairo_set_source_surface(cr, kept->surface, 0, 0);
        // A scaled picture is a stand-in shown until the sharp one is drawn: the quick filter.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        return true;
    }
    if (kept->bitmap.IsNull())
        return false;
    gc_->PushState();
    // The placement replaces the context's transform inside the push and pop, which restores it.
    gc_->SetTransform(gc_->CreateMatrix(ZMatrix(placement)));
    gc_->DrawBitmap(kept->bitmap, 0, 0, kept->width, kept->height);
    gc_->PopState();
    return true;
}

} // namespace vantrel::gui
