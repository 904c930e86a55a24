#include "gui/wx/image_canvas.h"

#include <algorithm>

namespace vantrel::gui {

ImageCanvas::ImageCanvas(int width, int height)
    : pixels_(std::max(width, 1), std::max(height, 1), false) {
    pixels_.SetRGB(wxRect(0, 0, pixels_.GetWidth(), pixels_.GetHeight()), 255, 255, 255);
    gc_.reset(wxGraphicsContext::Create(pixels_));
    if (gc_) {
        gc_->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc_->SetInterpolationQuality(wxINTERPOLATION_BEST);
    }
    set_context(gc_.get(), true);
}

ImageCanvas::~ImageCanvas() {
    set_context(nullptr);
}

image::Image ImageCanvas::picture() {
    // The context writes its pixels back into the picture when it goes.
    set_context(nullptr);
    gc_.reset();
    return from_wx_image(pixels_);
}

} // namespace vantrel::gui
