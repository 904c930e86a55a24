#pragma once
// Reading PNG, JPEG and BMP pictures, writing PNG.
//
// Reading keeps what the file says about itself: a one-bit grey PNG becomes mode one_bit, a
// palette PNG mode palette with its palette (transparency included), grey with alpha becomes
// rgba, 16-bit samples are brought to 8 bits; a JPEG becomes grey or rgb. The resolution
// recorded in the file (PNG pHYs, JPEG JFIF density, BMP pixels per metre) becomes dpi().
//
// Bad input never crashes: a file that cannot be read, is not a PNG or JPEG picture, or is
// corrupt or cut short throws ImageError with the file's name and the reason. The size a header
// declares is checked against max_pixels before any pixel memory is taken, for every format.
#include "platform/image/image.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vantrel::image {

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most pixels a picture's header may declare (16384 x 16384); a larger one is refused before
// any memory is taken for it, since a few kilobytes of compressed data can claim gigabytes.
inline constexpr std::uint64_t max_pixels = std::uint64_t{1} << 28;
inline constexpr std::uint64_t max_png_pixels = max_pixels;

// `name` says where the bytes came from (a file name, "embedded image") for the message. A
// caller that takes pictures from a stranger may give a smaller cap than max_pixels.
Image decode_image(std::span<const std::uint8_t> bytes, std::string_view name,
                   std::uint64_t pixel_cap = max_pixels);
Image load_image(const std::filesystem::path& path);

// PNG of any mode except an empty image (which throws ImageError); the resolution is written
// when the image has one.
std::vector<std::uint8_t> encode_png(const Image& image);
void save_png(const Image& image, const std::filesystem::path& path);

} // namespace vantrel::image
