/*
 * Converts images between the five modes through OpenCV colour conversions; palette images are
 * first expanded to RGBA through their palette. Every result is built with Image::from_pixels and
 * passed through with_dpi, which copies the source's resolution. Empty images skip cvtColor, which
 * OpenCV rejects for empty input, and get a zero-filled or newly made image of the same size. Both
 * one-bit conversions go through to_grey first.
 */
#include "platform/image/convert.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace vantrel::image {

namespace {

Image with_dpi(Image image, const Image& source) {
    image.set_dpi(source.dpi());
    return image;
}

// A palette image as one RGBA picture through its palette.
cv::Mat palette_to_rgba(const Image& image) {
    cv::Mat out(image.height(), image.width(), CV_8UC4);
    const Palette& palette = image.palette();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = image.row(y);
        std::uint8_t* o = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.width(); ++x, o += 4) {
            // Each one-byte sample is the pixel's index into the palette.
            const PaletteEntry& e = palette[p[x]];
            o[0] = e.r;
            o[1] = e.g;
            o[2] = e.b;
            o[3] = e.a;
        }
    }
    return out;
}

} // namespace

Image to_grey(const Image& image) {
    cv::Mat grey;
    switch (image.mode()) {
    case Mode::one_bit:
    case Mode::grey:
        // One-bit pixels are stored as bytes of 0 and 255, so a plain copy is already grey. clone
        // keeps the result from sharing pixels with the source.
        grey = image.pixels().clone();
        break;
    case Mode::palette:
        if (!image.empty())
            cv::cvtColor(palette_to_rgba(image), grey, cv::COLOR_RGBA2GRAY);
        break;
    case Mode::rgb:
        if (!image.empty())
            cv::cvtColor(image.pixels(), grey, cv::COLOR_RGB2GRAY);
        break;
    case Mode::rgba:
        if (!image.empty())
            cv::cvtColor(image.pixels(), grey, cv::COLOR_RGBA2GRAY);
        break;
    }
    // Reached for empty palette, rgb and rgba images, which yield zeros of the source's size.
    if (grey.empty())
        grey = cv::Mat::zeros(image.height(), image.width(), CV_8UC1);
    return with_dpi(Image::from_pixels(grey, Mode::grey), image);
}

Image to_rgb(const Image& image) {
    // An empty source gives a new image of its size and mode rgb, without calling cvtColor.
    if (image.empty())
        return with_dpi(Image(image.width(), image.height(), Mode::rgb), image);
    cv::Mat rgb;
    switch (image.mode()) {
    case Mode::one_bit:
    case Mode::grey:
        cv::cvtColor(image.pixels(), rgb, cv::COLOR_GRAY2RGB);
        break;
    case Mode::palette:
        cv::cvtColor(palette_to_rgba(image), rgb, cv::COLOR_RGBA2RGB);
        break;
    case Mode::rgb:
        rgb = image.pixels().clone();
        break;
    case Mode::rgba:
        cv::cvtColor(image.pixels(), rgb, cv::COLOR_RGBA2RGB);
        break;
    }
    return with_dpi(Image::from_pixels(rgb, Mode::rgb), image);
}

Image to_rgba(const Image& image) {
    if (image.empty())
        return with_dpi(Image(image.width(), image.height(), Mode::rgba), image);
    cv::Mat rgba;
    switch (image.mode()) {
    case Mode::one_bit:
    case Mode::grey:
        cv::cvtColor(image.pixels(), rgba, cv::COLOR_GRAY2RGBA);
        break;
    case Mode::palette:
        rgba = palette_to_rgba(image);
        break;
    case Mode::rgb:
        cv::cvtColor(image.pixels(), rgba, cv::COLOR_RGB2RGBA);
        break;
    case Mode::rgba:
        rgba = image.pixels().clone();
        break;
    }
    return with_dpi(Image::from_pixels(rgba, Mode::rgba), image);
}

Image to_one_bit_threshold(const Image& image, int threshold) {
    const Image grey = to_grey(image);
    cv::Mat bits = cv::Mat::zeros(grey.height(), grey.width(), CV_8UC1);
    // Every grey value at or above threshold becomes 255. With the default 128, the value 127
    // gives 0 and 128 gives 255.
    if (!grey.empty())
        bits.setTo(255, grey.pixels() >= threshold);
    return with_dpi(Image::from_pixels(bits, Mode::one_bit), image);
}

Image to_one_bit_dithered(const Image& image) {
    const Image grey = to_grey(image);
    const int width = grey.width(), height = grey.height();
    cv::Mat bits(height, width, CV_8UC1);
    // Errors in sixteenths, for this row and the next, with one guard cell at each end.
    std::vector<int> here(width + 2, 0), below(width + 2, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = grey.row(y);
        std::uint8_t* out = bits.ptr<std::uint8_t>(y);
        // After the swap below, this buffer holds the finished row's errors, so it must be cleared
        // before it gathers errors for the next row.
        std::fill(below.begin(), below.end(), 0);
        for (int x = 0; x < width; ++x) {
            // here[x + 1] is pixel x's error. Adding 8 before the shift by 4 rounds sixteenths to
            // the nearest whole value. For example, wanted 100 gives level 0 and error 100, so the
            // next pixel receives (700 + 8) >> 4 = 44.
            const int wanted = std::clamp(in[x] + ((here[x + 1] + 8) >> 4), 0, 255);
            const int level = wanted < 128 ? 0 : 255;
            out[x] = static_cast<std::uint8_t>(level);
            const int error = wanted - level;
            // The weights 7, 3, 5 and 1 add up to 16, so all the error goes to the right neighbour
            // and the three pixels below. Writes past either edge land in the guard cells.
            here[x + 2] += error * 7;
            below[x] += error * 3;
            below[x + 1] += error * 5;
            below[x + 2] += error;
        }
        // The row just gathered becomes the current one, and the old current row is reused for the
        // row after.
        std::swap(here, below);
    }
    return with_dpi(Image::from_pixels(bits, Mode::one_bit), image);
}

} // namespace vantrel::image
