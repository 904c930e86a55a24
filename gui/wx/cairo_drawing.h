#pragma once
// The element paths drawn straight on the toolkit context's own cairo context: no toolkit
// path, pen or brush object per element, and a cairo path kept per element that the banded
// drawing (CairoBatch) can share between threads. What is drawn is what the toolkit would
// draw: the same path under the same transform, winding fills, butt ends and mitred joins.
#include "gui/render/canvas.h"
#include "gui/render/thin_stroke.h"
#include "platform/geom/color.h"
#include "platform/geom/path.h"

#include <cairo.h>
#include <cmath>
#include <optional>
#include <wx/graphics.h>

namespace vantrel::gui {

// The context's cairo context when the toolkit draws with cairo; otherwise null.
cairo_t* cairo_of(wxGraphicsContext& gc);
// The same, only when the toolkit adds no half-pixel offset of its own (which it derives from
// its own pen), so that paths drawn on it straight land where the toolkit would draw them.
cairo_t* native_cairo(wxGraphicsContext& gc);

// Replaces cr's current path with path's segments in the present user space; arcs become
// cubics, as the toolkit's paths make them.
void set_cairo_path(cairo_t* cr, const geom::Path& path);

// The same from what a slot keeps: the path made on the first call in the element's user
// space, appended again on later ones until the slot is emptied.
void set_cairo_path(cairo_t* cr, const geom::Path& path, CacheSlot& slot);

// A path in some user space, as cairo copied it; shared by an element's slot and the
// drawing queued from it.
struct CairoPath final : elements::RenderCache {
    cairo_path_t* path = nullptr;
    // The box of its points and control points, empty (min above max) for none: what is drawn
    // from it is found without reading the points again.
    double min_x = HUGE_VAL, min_y = HUGE_VAL, max_x = -HUGE_VAL, max_y = -HUGE_VAL;
    CairoPath() = default;
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;
    ~CairoPath() override { release(); }
    void release() override;
};

// path in cr's present user space, kept in slot when one is given and reused from it.
std::shared_ptr<const CairoPath> cairo_path_of(cairo_t* cr, const geom::Path& path,
                                               CacheSlot* slot);

// Fills cr's current path by the winding rule in colour; the path is used up.
void cairo_fill_with(cairo_t* cr, const geom::Color& colour);
// Strokes cr's current path with a solid pen of width (more than 0) user units; the path is
// used up.
void cairo_stroke_with(cairo_t* cr, const geom::Color& colour, double width);

void cairo_concat(cairo_t* cr, const geom::Matrix& m);

// The rows of cr's picture that thin strokes may be painted on directly: all of them when cr
// draws on a picture in memory with nothing that painting its pixels would miss (no clip
// unless unclipped is known, the usual operator, smoothing, no device offset or scale); else
// none.
std::optional<PixelRows> thin_stroke_rows(cairo_t* cr, bool unclipped = false);

// Strokes path, in the user space of matrix, with a solid pen of width user units onto rows,
// as cairo_stroke_with would, when the pen is thin there (at most thin_stroke_limit pixels, and
// as wide across as along). False, drawing nothing, when it is not.
bool stroke_thin(const PixelRows& rows, const cairo_path_t* path, const cairo_matrix_t& matrix,
                 const geom::Color& colour, double width, double tolerance);

} // namespace vantrel::gui
