#pragma once
// Path fills and strokes queued for a cairo context over a picture in memory, drawn when
// something else is drawn or the picture is wanted. A long queue is drawn in horizontal bands
// at once, one thread per band, each band only with the paths that reach into it; each pixel
// is drawn by one band, in the order the paths came, so the picture is the one drawn in turn.
#include "gui/wx/cairo_drawing.h"

#include <memory>
#include <optional>
#include <vector>

namespace vantrel::gui {

class CairoBatch {
public:
    // cr draws on an image surface and outlives the batch.
    explicit CairoBatch(cairo_t* cr);
    CairoBatch(const CairoBatch&) = delete;
    CairoBatch& operator=(const CairoBatch&) = delete;
    ~CairoBatch();

    // path in cr's present user space, filled by the winding rule or stroked with a solid pen
    // of width (more than 0) user units.
    void fill(std::shared_ptr<const CairoPath> path, const geom::Color& colour);
    void stroke(std::shared_ptr<const CairoPath> path, const geom::Color& colour, double width);
    // Draws what is queued.
    void flush();

private:
    struct Item {
        std::shared_ptr<const CairoPath> path;
        cairo_matrix_t matrix;
        geom::Color colour;
        double width = 0; // 0: a fill
        double top = 0, bottom = 0; // the pixel rows it may touch
    };
    void add(std::shared_ptr<const CairoPath> path, const geom::Color& colour, double width);
    // Draws the item on cr, whose device space lies shift pixels below the picture's top; a
    // thin stroke straight on the rows when there are rows to paint.
    void draw_item(cairo_t* cr, const Item& item, const PixelRows* rows, double shift) const;
    void draw_band(int top, int bottom, std::optional<PixelRows> rows) const;

    cairo_t* cr_;
    double tolerance_ = 0.1;
    std::vector<Item> items_;
};

} // namespace vantrel::gui
