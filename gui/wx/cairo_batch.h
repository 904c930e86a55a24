#pragma once
// Path fills and strokes queued for a cairo context over a picture in memory, drawn when
// something else is drawn or the picture is wanted. Once the queue is long, it is drawn in
// horizontal bands, one thread per band, while it is still being filled: each band draws, in
// the order the paths came, those that reach into it, so each pixel is drawn by one band and
// the picture is the one drawn in turn.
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
    // Draws what is queued; the picture is whole when this returns.
    void flush();

private:
    struct Item {
        std::shared_ptr<const CairoPath> path;
        cairo_matrix_t matrix;
        geom::Color colour;
        double width = 0;           // 0: a fill
        double top = 0, bottom = 0; // the pixel rows it may touch
    };
    // The band threads and what they have been handed of the queue.
    struct Bands;
    void add(std::shared_ptr<const CairoPath> path, const geom::Color& colour, double width);
    // Draws the item on cr, whose device space lies shift pixels below the picture's top; a
    // thin stroke straight on the rows when there are rows to paint.
    void draw_item(cairo_t* cr, const Item& item, const PixelRows* rows, double shift) const;
    // Starts the band threads over the queue, unless the picture cannot be drawn in bands.
    void start_bands();
    // Hands the band threads the queue as it stands (and, when finished, that no more comes).
    void hand_over(bool finished);
    // One band's thread: rows top .. bottom - 1, the queue's items as they are handed over.
    void draw_band(int top, int bottom) const;

    cairo_t* cr_;
    double tolerance_ = 0.1;
    std::vector<Item> items_;
    std::unique_ptr<Bands> bands_;
    bool unbanded_ = false; // this picture is drawn in turn (clipped, or no pixels of its own)
    // The scale of the last queued path's matrix: a large design's paths mostly share one.
    cairo_matrix_t scale_of_{};
    double scale_ = -1;
};

} // namespace vantrel::gui
