#pragma once
// An image as the raw pixels of a raster plotter. The raw pixel is the byte of modes 1, L and
// P (a palette index), RGB packed as 0xRRGGBB, RGBA as 0xRRGGBBAA (that bit pattern in an
// int32); the plotter's filter turns it into a value.
#include "planning/raster_plotter.h"
#include "platform/image/image.h"

#include <memory>

namespace vantrel::planning {

class ImagePixels : public PixelSource {
public:
    // The image is shared, so an element whose picture is replaced while a job runs leaves
    // this one untouched.
    explicit ImagePixels(std::shared_ptr<const image::Image> image);

    int width() const override { return image_->width(); }
    int height() const override { return image_->height(); }
    std::int32_t pixel(int x, int y) const override;
    void read_row(int y, std::span<std::int32_t> out) const override;
    void read_column(int x, std::span<std::int32_t> out) const override;

    const image::Image& image() const { return *image_; }

private:
    std::shared_ptr<const image::Image> image_;
};

} // namespace vantrel::planning
