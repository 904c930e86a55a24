/*
 * Names the modes and builds Image objects while keeping the storage rules of image.h. Both
 * constructors and from_pixels check that the mat type fits the mode, keep a palette only for
 * palette mode, and check that every index lies within it. from_pixels also rejects one-bit values
 * other than 0 and 255. writable_pixels copies shared pixels before a write, and color_at turns a
 * pixel of any mode into RGBA.
 */
#include "platform/image/image.h"

#include <stdexcept>
#include <string>

namespace vantrel::image {

std::string_view mode_name(Mode mode) {
    switch (mode) {
    case Mode::one_bit:
        return "1";
    case Mode::grey:
        return "L";
    case Mode::palette:
        return "P";
    case Mode::rgb:
        return "RGB";
    case Mode::rgba:
        return "RGBA";
    }
    // Reached only for a value outside the enumerators.
    return "L";
}

std::optional<Mode> mode_from_name(std::string_view name) {
    // Matches through mode_name, so the two never disagree; the match is exact and case-sensitive.
    for (Mode mode : {Mode::one_bit, Mode::grey, Mode::palette, Mode::rgb, Mode::rgba})
        if (mode_name(mode) == name)
            return mode;
    return std::nullopt;
}

int band_count(Mode mode) {
    switch (mode) {
    case Mode::rgb:
        return 3;
    case Mode::rgba:
        return 4;
    default:
        return 1;
    }
}

int mat_type(Mode mode) {
    return CV_8UC(band_count(mode));
}

namespace {

// The largest index must be below the palette size, so a palette of 2 rejects index 3.
void check_palette(const cv::Mat& indices, const Palette& palette) {
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("A palette image needs a palette of 1 to 256 colours, not " +
                                    std::to_string(palette.size()));
    if (indices.empty())
        return;
    double highest = 0.0;
    cv::minMaxLoc(indices, nullptr, &highest);
    if (highest >= static_cast<double>(palette.size()))
        throw std::invalid_argument("Palette index " + std::to_string(static_cast<int>(highest)) +
                                    " lies past the palette's " + std::to_string(palette.size()) +
                                    " colours");
}

} // namespace

Image::Image()
    : pixels_(0, 0, CV_8UC1) {}

Image::Image(int width, int height, Mode mode, Palette palette)
    : mode_(mode)
    , palette_(std::move(palette)) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("An image cannot have a negative size");
    // Zero indices pass any non-empty palette, so only a missing or over-long palette can throw
    // here.
    pixels_ = cv::Mat::zeros(height, width, mat_type(mode));
    if (mode == Mode::palette)
        check_palette(pixels_, palette_);
    else
        palette_.clear();
}

Image Image::from_pixels(cv::Mat pixels, Mode mode, Palette palette) {
    if (pixels.dims > 2 || pixels.type() != mat_type(mode))
        throw std::invalid_argument(std::string("Pixels of the wrong type for mode ") +
                                    std::string(mode_name(mode)));
    // A mat over memory it does not own has no u. Cloning it, or a non-continuous mat, leaves the
    // image holding an owned, continuous buffer.
    if (!pixels.u || !pixels.isContinuous())
        pixels = pixels.clone();
    if (mode == Mode::palette)
        check_palette(pixels, palette);
    else
        palette.clear();
    if (mode == Mode::one_bit && !pixels.empty()) {
        // Counts the values that are neither 0 nor 255.
        const int others =
            pixels.total() - cv::countNonZero(pixels == 0) - cv::countNonZero(pixels == 255);
        if (others != 0)
            throw std::invalid_argument("A one-bit image holds only 0 and 255");
    }
    Image image;
    image.pixels_ = std::move(pixels);
    image.mode_ = mode;
    image.palette_ = std::move(palette);
    return image;
}

cv::Mat& Image::writable_pixels() {
    // A Mat's reference count is shared by every Mat header over the same buffer.
    if (pixels_.u && pixels_.u->refcount > 1)
        pixels_ = pixels_.clone();
    return pixels_;
}

PaletteEntry Image::color_at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height())
        throw std::out_of_range("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") lies outside the image");
    // The pixels of a row lie band by band, so pixel x starts at x times bands.
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * bands();
    switch (mode_) {
    case Mode::palette:
        return palette_[p[0]];
    case Mode::rgb:
        return {p[0], p[1], p[2], 255};
    case Mode::rgba:
        return {p[0], p[1], p[2], p[3]};
    // One-bit and grey repeat their value in r, g and b.
    default:
        return {p[0], p[0], p[0], 255};
    }
}

bool Image::same_pixels(const Image& other) const {
    if (mode_ != other.mode_ || palette_ != other.palette_ || width() != other.width() ||
        height() != other.height())
        return false;
    // Two empty images of equal size, mode and palette count as equal without a pixel compare.
    if (empty())
        return true;
    // NORM_INF is the largest difference of any band, so 0 means every byte matches.
    return cv::norm(pixels_, other.pixels_, cv::NORM_INF) == 0.0;
}

} // namespace vantrel::image
