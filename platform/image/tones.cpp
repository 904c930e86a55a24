/*
 * Maps band values through a 256-entry table. apply_lookup and invert both hand their table to one
 * helper. For a palette image, the helper rewrites the palette colours and keeps the indices. For
 * every other mode, it runs cv::LUT over the pixels and copies the original alpha band back for
 * RGBA. Each result keeps the source's resolution.
 */
#include "platform/image/tones.h"

#include <opencv2/core.hpp>

namespace vantrel::image {

namespace {

Image mapped(const Image& image, const LookupTable& table, Mode result_mode) {
    if (image.mode() == Mode::palette) {
        Palette palette = image.palette();
        for (PaletteEntry& entry : palette) {
            entry.r = table[entry.r];
            entry.g = table[entry.g];
            entry.b = table[entry.b];
        }
        Image out = Image::from_pixels(image.pixels(), Mode::palette, std::move(palette));
        out.set_dpi(image.dpi());
        return out;
    }
    cv::Mat out;
    if (image.empty()) {
        out = image.pixels().clone();
    } else {
        // The Mat only wraps the table's bytes without copying; the const_cast is needed by the
        // constructor, and LUT only reads from it.
        const cv::Mat lut(1, 256, CV_8UC1, const_cast<std::uint8_t*>(table.data()));
        cv::LUT(image.pixels(), lut, out);
        if (image.mode() == Mode::rgba) {
            // Copies channel 3 of the source over channel 3 of the output, which undoes the table
            // on alpha.
            const int keep_alpha[] = {3, 3};
            cv::mixChannels(&image.pixels(), 1, &out, 1, keep_alpha, 1);
        }
    }
    Image result = Image::from_pixels(out, result_mode);
    result.set_dpi(image.dpi());
    return result;
}

} // namespace

Image apply_lookup(const Image& image, const LookupTable& table) {
    // A one-bit image comes back grey, because table values may fall between 0 and 255.
    return mapped(image, table, image.mode() == Mode::one_bit ? Mode::grey : image.mode());
}

Image invert(const Image& image) {
    LookupTable table;
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(255 - v);
    return mapped(image, table, image.mode());
}

} // namespace vantrel::image
