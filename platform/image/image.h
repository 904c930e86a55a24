#pragma once
// A raster picture in one of the five modes the program works with, over a cv::Mat.
//
// Storage, one byte per band: mode one_bit holds 0 (black) or 255 (white); grey holds 0..255,
// 0 black; palette holds indices into palette(); rgb and rgba hold their bands in that order
// (not OpenCV's BGR: the codecs convert at the file boundary).
//
// Copies share their pixels. Every operation of this library returns a new image; the one way
// to change pixels in place, writable_pixels(), first detaches an image whose pixels are shared,
// so a copy handed to a running job never changes under it.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel::image {

enum class Mode { one_bit, grey, palette, rgb, rgba };

// "1", "L", "P", "RGB", "RGBA": the names the console and the saved files use.
std::string_view mode_name(Mode mode);
std::optional<Mode> mode_from_name(std::string_view name);
int band_count(Mode mode);

struct PaletteEntry {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
// At most 256 entries; a palette image's indices are all below its palette's size.
using Palette = std::vector<PaletteEntry>;

// Resolution a picture file records, in dots per inch along x and y.
struct Dpi {
    double x = 0.0, y = 0.0;
    friend bool operator==(const Dpi&, const Dpi&) = default;
};

class Image {
public:
    // An empty grey image, 0 x 0.
    Image();
    // All bands 0 (black, transparent, or palette index 0). A palette image needs its palette.
    Image(int width, int height, Mode mode, Palette palette = {});

    // Takes pixels already in this library's layout (see above). The mat is shared, not copied,
    // when it owns its memory and is continuous; otherwise it is copied. Throws
    // std::invalid_argument when the type does not fit the mode, a palette is missing, too long
    // or too short for the indices, or a one-bit image holds values other than 0 and 255.
    static Image from_pixels(cv::Mat pixels, Mode mode, Palette palette = {});

    int width() const { return pixels_.cols; }
    int height() const { return pixels_.rows; }
    bool empty() const { return pixels_.empty(); }
    Mode mode() const { return mode_; }
    int bands() const { return band_count(mode_); }
    const Palette& palette() const { return palette_; }

    const std::optional<Dpi>& dpi() const { return dpi_; }
    void set_dpi(std::optional<Dpi> dpi) { dpi_ = dpi; }

    // Read-only view of the pixels (shared: do not write through it).
    const cv::Mat& pixels() const { return pixels_; }
    // The pixels for writing in place; copies them first when another image shares them.
    cv::Mat& writable_pixels();

    const std::uint8_t* row(int y) const { return pixels_.ptr<std::uint8_t>(y); }

    // The colour of one pixel as RGBA, whatever the mode (a palette pixel through its entry).
    // Throws std::out_of_range outside the image.
    PaletteEntry color_at(int x, int y) const;

    // Same mode, size, palette and pixels (the resolution is not compared).
    bool same_pixels(const Image& other) const;

private:
    cv::Mat pixels_;
    Mode mode_ = Mode::grey;
    Palette palette_;
    std::optional<Dpi> dpi_;
};

// OpenCV element type of a mode's storage (CV_8UC1, CV_8UC3 or CV_8UC4).
int mat_type(Mode mode);

} // namespace vantrel::image
