#pragma once
// A canvas over a toolkit picture in memory. It needs the toolkit initialised (wxInitializer)
// but no display and no application, so tests and benchmarks draw through the window's code
// without a screen.
#include "gui/wx/wx_canvas.h"

#include <memory>
#include <wx/image.h>

namespace vantrel::gui {

class ImageCanvas final : public WxCanvas {
public:
    // A white picture of width x height pixels (at least 1 x 1).
    ImageCanvas(int width, int height);
    ~ImageCanvas() override;

    // Ends the drawing and gives the picture (mode rgb); later drawing does nothing.
    image::Image picture();

private:
    wxImage pixels_;
    std::unique_ptr<wxGraphicsContext> gc_;
};

} // namespace vantrel::gui
