/*
 * Picture edits for the console's image command, built from OpenCV calls and the image layer's
 * conversions. Helpers first bring one-bit and palette pictures to grey or RGBA (mixable), then
 * either run a function over the colour bands with alpha left as it was (per_colour_band) or wrap
 * new pixels in the source's mode, palette and DPI (same_mode). The named filters are kernels that
 * convolve applies to each band. Each public function builds and returns a new Image and carries
 * the source's DPI over.
 */
#include "console/image_edits.h"

#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/tones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace vantrel::console {
namespace {

using image::Image;
using image::Mode;

// Grey or colour, so that values can be mixed; one-bit becomes grey, palette RGB(A).
Image mixable(const Image& picture) {
    switch (picture.mode()) {
    case Mode::one_bit:
        return image::to_grey(picture);
    case Mode::palette:
        return image::to_rgba(picture);
    default:
        return picture;
    }
}

// fn over the colour bands of a mixable picture (one 8-bit channel each); alpha untouched.
template <class Fn> Image per_colour_band(const Image& source, Fn&& fn) {
    // Bands are split from the mixable copy, so each one handed to fn is a single 8-bit channel.
    const Image picture = mixable(source);
    std::vector<cv::Mat> bands;
    cv::split(picture.pixels(), bands);
    // RGBA has four bands but only the first three are filtered; for RGBA, band 3 (alpha) goes
    // back into the merge unchanged.
    const std::size_t colour_bands = picture.mode() == Mode::rgba ? 3 : bands.size();
    for (std::size_t i = 0; i < colour_bands; ++i)
        bands[i] = fn(bands[i]);
    cv::Mat merged;
    cv::merge(bands, merged);
    // No palette is passed here because mixable has already turned palette pictures into RGBA.
    Image out = Image::from_pixels(merged, picture.mode());
    out.set_dpi(picture.dpi());
    return out;
}

// Passes the source palette along, so index pictures whose pixels were only moved (flipped or
// remapped) keep their colours.
Image same_mode(const Image& picture, cv::Mat pixels) {
    Image out = Image::from_pixels(std::move(pixels), picture.mode(), picture.palette());
    out.set_dpi(picture.dpi());
    return out;
}

// weights are row-major, and only the first size * size of the 25 slots are read; every weight is
// divided by scale, and offset is added after the sum.
struct Kernel {
    int size;
    std::array<float, 25> weights;
    float scale;
    float offset;
};

// The usual 3 x 3 and 5 x 5 kernels of these names.
std::optional<Kernel> kernel_named(std::string_view name) {
    // Weights over scale sum to 1 for blur, sharpen, smooth and detail, so a flat area keeps its
    // value. For example, blur's ring of 16 ones on a flat 100 gives 16 * 100 / 16 = 100.
    // Find_edges sums to 0 (flat goes to 0), emboss to 0 plus 128, and contour to 0 plus 255.
    if (name == "blur")
        return Kernel{
            5, {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}, 16, 0};
    if (name == "sharpen")
        return Kernel{3, {-2, -2, -2, -2, 32, -2, -2, -2, -2}, 16, 0};
    if (name == "find_edges")
        return Kernel{3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0};
    if (name == "emboss")
        return Kernel{3, {-1, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 128};
    if (name == "smooth")
        return Kernel{3, {1, 1, 1, 1, 5, 1, 1, 1, 1}, 13, 0};
    if (name == "contour")
        return Kernel{3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 255};
    if (name == "detail")
        return Kernel{3, {0, -1, 0, -1, 10, -1, 0, -1, 0}, 6, 0};
    return std::nullopt;
}

cv::Mat convolve(const cv::Mat& band, const Kernel& k) {
    cv::Mat weights(k.size, k.size, CV_32F);
    for (int i = 0; i < k.size * k.size; ++i)
        weights.at<float>(i / k.size, i % k.size) = k.weights[i] / k.scale;
    cv::Mat out;
    // The offset is filter2D's delta, and the CV_8U result saturates to 0..255. Replicated borders
    // stop edge pixels from being pulled toward black.
    cv::filter2D(band, out, CV_8U, weights, cv::Point(-1, -1), k.offset, cv::BORDER_REPLICATE);
    return out;
}

} // namespace

Image flip_top_bottom(const Image& picture) {
    cv::Mat out;
    // Flip code 0 mirrors about the horizontal axis; code 1, in mirror_left_right, mirrors about
    // the vertical one.
    cv::flip(picture.pixels(), out, 0);
    return same_mode(picture, out);
}

Image mirror_left_right(const Image& picture) {
    cv::Mat out;
    cv::flip(picture.pixels(), out, 1);
    return same_mode(picture, out);
}

std::optional<Image> named_filter(const Image& picture, std::string_view name) {
    // edge_enhance comes from the image layer and not from the kernel table; any name found in
    // neither gives nullopt.
    if (name == "edge_enhance")
        return image::edge_enhance(mixable(picture));
    const auto kernel = kernel_named(name);
    if (!kernel)
        return std::nullopt;
    return per_colour_band(picture, [&](const cv::Mat& band) { return convolve(band, *kernel); });
}

Image enhance_color(const Image& source, double factor) {
    const Image picture = mixable(source);
    // A grey picture has no saturation to change and is returned as is.
    if (picture.mode() == Mode::grey)
        return picture;
    const Image grey = image::to_grey(picture);
    cv::Mat out = picture.pixels().clone();
    const int bands = picture.bands();
    for (int y = 0; y < out.rows; ++y) {
        auto* row = out.ptr<std::uint8_t>(y);
        const auto* g = grey.row(y);
        for (int x = 0; x < out.cols; ++x)
            for (int b = 0; b < 3; ++b) {
                // Moves each colour value along the line from its grey value. For g = 100 and c =
                // 200: factor 0.5 gives 150, and factor 2 gives 300, which saturates to 255.
                const double v = g[x] + factor * (row[x * bands + b] - g[x]);
                row[x * bands + b] = cv::saturate_cast<std::uint8_t>(std::nearbyint(v));
            }
    }
    return same_mode(picture, out);
}

Image enhance_sharpness(const Image& picture, double factor) {
    const Kernel smooth = *kernel_named("smooth");
    return per_colour_band(picture, [&](const cv::Mat& band) {
        cv::Mat smoothed = convolve(band, smooth), out;
        // band * factor + smoothed * (1 - factor); a factor above 1 pushes away from the smoothed
        // value. For band 120, smoothed 100 and factor 2: 240 - 100 = 140.
        cv::addWeighted(band, factor, smoothed, 1.0 - factor, 0.0, out, CV_8U);
        return out;
    });
}

Image quantize(const Image& source, int colours) {
    const Image rgb = image::to_rgb(source);
    cv::Mat samples;
    // Each row of samples is one pixel's three RGB values, as floats because kmeans needs them.
    rgb.pixels().reshape(1, rgb.width() * rgb.height()).convertTo(samples, CV_32F);
    // k stays between 1 and the pixel count, since kmeans cannot make more clusters than samples.
    const int k = std::clamp(colours, 1, std::max(1, samples.rows));
    cv::Mat labels, centres;
    // Reseeding OpenCV's random generator makes the k-means++ starting centres repeatable, so the
    // same picture and count give the same palette.
    cv::setRNGSeed(1);
    cv::kmeans(samples, k, labels,
               cv::TermCriteria(cv::TermCriteria::EPS + cv::TermCriteria::COUNT, 10, 1.0), 1,
               cv::KMEANS_PP_CENTERS, centres);
    image::Palette palette;
    for (int i = 0; i < centres.rows; ++i)
        palette.push_back({cv::saturate_cast<std::uint8_t>(centres.at<float>(i, 0)),
                           cv::saturate_cast<std::uint8_t>(centres.at<float>(i, 1)),
                           cv::saturate_cast<std::uint8_t>(centres.at<float>(i, 2)), 255});
    cv::Mat indices;
    // labels holds one cluster index per pixel in row order; reshaping to height rows restores the
    // picture's layout.
    labels.reshape(1, rgb.height()).convertTo(indices, CV_8U);
    Image out = Image::from_pixels(indices, Mode::palette, palette);
    out.set_dpi(source.dpi());
    return out;
}

Image solarize(const Image& picture, int threshold) {
    image::LookupTable table;
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(v >= threshold ? 255 - v : v);
    return image::apply_lookup(picture, table);
}

Image equalize(const Image& picture) {
    return per_colour_band(picture, [](const cv::Mat& band) {
        cv::Mat out;
        cv::equalizeHist(band, out);
        return out;
    });
}

Image remove_colour(const Image& picture, geom::Color colour, double distance) {
    Image rgba = image::to_rgba(picture);
    cv::Mat& px = rgba.writable_pixels();
    // Squared distances are compared, so no square root is taken and the sign of distance is
    // irrelevant. For colour (255,0,0) and distance 10, pixel (250,5,0) gives 25 + 25 = 50 <= 100,
    // so it is removed.
    const double limit = distance * distance;
    for (int y = 0; y < px.rows; ++y) {
        auto* row = px.ptr<std::uint8_t>(y);
        for (int x = 0; x < px.cols; ++x) {
            // Four bytes per pixel in RGBA order, so p[3] is alpha.
            auto* p = row + 4 * x;
            const double dr = p[0] - colour.red(), dg = p[1] - colour.green(),
                         db = p[2] - colour.blue();
            if (dr * dr + dg * dg + db * db <= limit)
                p[0] = p[1] = p[2] = 255, p[3] = 0;
        }
    }
    return rgba;
}

Image add_colour(const Image& picture, geom::Color colour) {
    Image rgba = image::to_rgba(picture);
    cv::Mat& px = rgba.writable_pixels();
    for (int y = 0; y < px.rows; ++y) {
        auto* row = px.ptr<std::uint8_t>(y);
        for (int x = 0; x < px.cols; ++x) {
            auto* p = row + 4 * x;
            // Only fully transparent pixels are filled, so remove_colour followed by add_colour
            // swaps one colour for another.
            if (p[3] == 0) {
                p[0] = static_cast<std::uint8_t>(colour.red());
                p[1] = static_cast<std::uint8_t>(colour.green());
                p[2] = static_cast<std::uint8_t>(colour.blue());
                p[3] = static_cast<std::uint8_t>(colour.alpha());
            }
        }
    }
    return rgba;
}

Image threshold_grey(const Image& picture, double low, double high) {
    low = std::clamp(low, 0.0, 255.0);
    high = std::clamp(high, 0.0, 255.0);
    image::LookupTable table;
    for (int g = 0; g < 256; ++g) {
        // For low 50 and high 200: g = 50 gives 0, g = 201 gives 255, and g = 100 gives 50 * 150 /
        // 255 = 29.4, rounded to 29. If low >= high, the middle case is never reached.
        double v = g <= low ? 0.0 : g > high ? 255.0 : (g - low) * (high - low) / 255.0;
        table[g] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
    }
    return image::apply_lookup(image::to_grey(picture), table);
}

std::optional<Image> flat_rotary(const Image& picture, std::span<const double> fractions) {
    const std::size_t n = fractions.size();
    if (n < 2 || picture.empty())
        return std::nullopt;
    const int w = picture.width(), h = picture.height();
    cv::Mat map_x(h, w, CV_32F), map_y(h, w, CV_32F);
    // Integer division spreads the columns over n - 1 strips. The first strip starts at 0 and the
    // last ends at w, so every column falls in exactly one strip and the whole map is written.
    auto strip_start = [&](std::size_t i) { return static_cast<int>(i * w / (n - 1)); };
    auto source_x = [&](std::size_t i) {
        return static_cast<int>(w * std::clamp(fractions[i], 0.0, 1.0));
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int t0 = strip_start(i), t1 = strip_start(i + 1);
        // With more strips than columns, some strips are empty: for w = 3 and 5 strips, the starts
        // are 0,0,1,1,2,3.
        if (t1 <= t0)
            continue;
        const double x0 = source_x(i), x1 = source_x(i + 1);
        // For w = 100 and fractions {0, 0.25, 1}: strip 0 (columns 0 to 49) reads source 0 to 25
        // at 0.5 a pixel, and strip 1 reads 25 to 100 at 1.5 a pixel.
        const double per_pixel = (x1 - x0) / (t1 - t0);
        for (int u = t0; u < t1; ++u) {
            // Pixel centres map to pixel centres, so equal strips give the picture back.
            const float sx = static_cast<float>(x0 + (u + 0.5 - t0) * per_pixel - 0.5);
            for (int v = 0; v < h; ++v) {
                map_x.at<float>(v, u) = sx;
                // Rows map to themselves; only columns are stretched.
                map_y.at<float>(v, u) = static_cast<float>(v);
            }
        }
    }
    // Index and one-bit pictures use nearest sampling, so blending never invents values between
    // entries.
    const bool indexed = picture.mode() == Mode::one_bit || picture.mode() == Mode::palette;
    cv::Mat out;
    // Replicated borders cover source positions just outside the picture, such as -0.25 for column
    // 0 of a half-speed strip.
    cv::remap(picture.pixels(), out, map_x, map_y, indexed ? cv::INTER_NEAREST : cv::INTER_LINEAR,
              cv::BORDER_REPLICATE);
    return same_mode(picture, out);
}

} // namespace vantrel::console
