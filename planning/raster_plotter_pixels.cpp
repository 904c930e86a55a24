/*
 * Reads image bytes as raw plotter pixels. One helper packs a pixel's bands into a single int32,
 * and `pixel`, `read_column` and the multi-band path of `read_row` all go through it; one-band
 * rows are copied a byte at a time without it. The constructor refuses a null image, so the
 * readers dereference it without a check.
 */
#include "planning/raster_plotter_pixels.h"

#include <stdexcept>

namespace vantrel::planning {

namespace {

// Band 0 goes into the highest byte used, so bytes 0x12, 0x34, 0x56, 0x78 give 0x12345678. Any
// band count other than 3 or 4 yields only the first byte.
std::int32_t packed(const std::uint8_t* p, int bands) {
    switch (bands) {
    case 3:
        return static_cast<std::int32_t>((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) |
                                         p[2]);
    case 4:
        return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                         (std::uint32_t{p[2]} << 8) | p[3]);
    default:
        return p[0];
    }
}

} // namespace

ImagePixels::ImagePixels(std::shared_ptr<const image::Image> image)
    : image_(std::move(image)) {
    if (!image_)
        throw std::invalid_argument("No image to read pixels from");
}

std::int32_t ImagePixels::pixel(int x, int y) const {
    const int bands = image_->bands();
    return packed(image_->row(y) + static_cast<std::size_t>(x) * bands, bands);
}

void ImagePixels::read_row(int y, std::span<std::int32_t> out) const {
    const int bands = image_->bands();
    const std::uint8_t* p = image_->row(y);
    if (bands == 1) {
        for (std::size_t x = 0; x < out.size(); ++x)
            out[x] = p[x];
        return;
    }
    // `p` moves on by the band count, so each pass packs the next pixel of the row.
    for (std::size_t x = 0; x < out.size(); ++x, p += bands)
        out[x] = packed(p, bands);
}

void ImagePixels::read_column(int x, std::span<std::int32_t> out) const {
    const int bands = image_->bands();
    // Each pixel of the column lies in a different row, so every row pointer is fetched again.
    for (std::size_t y = 0; y < out.size(); ++y)
        out[y] =
            packed(image_->row(static_cast<int>(y)) + static_cast<std::size_t>(x) * bands, bands);
}

} // namespace vantrel::planning
