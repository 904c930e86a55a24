/*
 * Tone and sharpness operations for engraving. Most of them go through on_colour: colour_bands
 * splits the alpha band off an rgba picture, a lambda works on the remaining 8-bit bands, and
 * rejoin merges alpha back and rebuilds an image of the input's mode with its resolution.
 * require_grey_or_colour runs first and turns away one-bit and palette pictures. Per-value maps
 * are applied through 256-entry look-up tables. RegionMeans keeps a grey image and sums boxes of
 * it when asked.
 */
#include "platform/image/enhance.h"

#include "platform/image/convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace vantrel::image {

namespace {

Image with_dpi(Image out, const Image& like) {
    out.set_dpi(like.dpi());
    return out;
}

void require_grey_or_colour(const Image& image, const char* operation) {
    if (image.mode() == Mode::one_bit || image.mode() == Mode::palette)
        throw ImageError(std::string(operation) + " works on grey and colour pictures, not mode " +
                         std::string(mode_name(image.mode())));
}

// Splits off the alpha band of an rgba picture; the colour bands are returned.
cv::Mat colour_bands(const Image& image, cv::Mat* alpha) {
    // For other modes the picture's own pixels come back as they are, and alpha is left empty.
    if (image.mode() != Mode::rgba)
        return image.pixels();
    // The fourth band is handed out through alpha, so an rgba caller must pass a real Mat pointer.
    std::vector<cv::Mat> bands;
    cv::split(image.pixels(), bands);
    *alpha = bands[3];
    bands.pop_back();
    cv::Mat colour;
    cv::merge(bands, colour);
    return colour;
}

Image rejoin(const Image& like, const cv::Mat& colour, const cv::Mat& alpha) {
    // Without rgba, the alpha argument is ignored.
    if (like.mode() != Mode::rgba)
        return with_dpi(Image::from_pixels(colour, like.mode()), like);
    std::vector<cv::Mat> bands;
    cv::split(colour, bands);
    bands.push_back(alpha);
    cv::Mat out;
    cv::merge(bands, out);
    return with_dpi(Image::from_pixels(out, Mode::rgba), like);
}

// Applies f to the colour bands as 8-bit, keeping alpha.
template <class F> Image on_colour(const Image& image, F&& f) {
    cv::Mat alpha;
    const cv::Mat colour = colour_bands(image, &alpha);
    // An empty picture is returned unchanged, so the lambdas never receive an empty Mat.
    if (colour.empty())
        return image;
    cv::Mat out = f(colour);
    return rejoin(image, out, alpha);
}

} // namespace

Image to_grey_weighted(const Image& image, double r, double g, double b, double offset) {
    // An rgba picture loses its alpha through to_rgb.
    const Image rgb = image.mode() == Mode::rgb ? image : to_rgb(image);
    cv::Mat out(rgb.height(), rgb.width(), CV_8UC1);
    for (int y = 0; y < rgb.height(); ++y) {
        const std::uint8_t* in = rgb.row(y);
        std::uint8_t* o = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < rgb.width(); ++x, in += 3) {
            // With weights 0.299, 0.587 and 0.114 and offset 0, pure red (255, 0, 0) gives 76.245,
            // which rounds to 76.
            const double v = r * in[0] + g * in[1] + b * in[2] + offset;
            o[x] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
        }
    }
    return with_dpi(Image::from_pixels(out, Mode::grey), image);
}

Image edge_enhance(const Image& image) {
    require_grey_or_colour(image, "edge enhancement");
    return on_colour(image, [](const cv::Mat& in) {
        // A centre of 5 and eight neighbours of -0.5 add up to 1, so a flat area keeps its value:
        // 100 * 5 - 8 * 0.5 * 100 = 100. Depth -1 keeps 8-bit output, saturated.
        cv::Mat kernel(3, 3, CV_32F, cv::Scalar(-0.5f));
        kernel.at<float>(1, 1) = 5.0f;
        cv::Mat out;
        cv::filter2D(in, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        return out;
    });
}

Image auto_contrast(const Image& image, double cutoff_percent) {
    require_grey_or_colour(image, "automatic contrast");
    // The percentage is limited to 0 to 50 and turned into a fraction.
    const double cutoff = std::clamp(cutoff_percent, 0.0, 50.0) / 100.0;
    return on_colour(image, [&](const cv::Mat& in) {
        std::vector<cv::Mat> bands;
        cv::split(in, bands);
        for (cv::Mat& band : bands) {
            std::array<long, 256> histogram{};
            for (int y = 0; y < band.rows; ++y) {
                const std::uint8_t* row = band.ptr<std::uint8_t>(y);
                for (int x = 0; x < band.cols; ++x)
                    ++histogram[row[x]];
            }
            const long total = static_cast<long>(band.total());
            // For example, 100 pixels with cutoff 2 percent give cut 2.
            const long cut = static_cast<long>(std::floor(total * cutoff));
            // The lowest and highest values left once `cut` pixels are ignored at each end.
            int low = 0, high = 255;
            // low advances while the pixels skipped so far stay within cut. With 1 pixel at 0, 3
            // at 1 and cut 2, value 0 is skipped (seen 1) but adding value 1 would reach 4, so low
            // stops at 1.
            for (long seen = 0; low < 255 && seen + histogram[low] <= cut; ++low)
                seen += histogram[low];
            for (long seen = 0; high > 0 && seen + histogram[high] <= cut; --high)
                seen += histogram[high];
            // A band of one value, or one whose cut swallows everything, gives high <= low and is
            // left unchanged.
            if (high <= low)
                continue;
            // For example, low 50 and high 200 give scale 1.7: 50 maps to 0, 200 to 255, and 125
            // to 127.5, rounded to 128.
            const double scale = 255.0 / (high - low);
            cv::Mat lut(1, 256, CV_8UC1);
            for (int v = 0; v < 256; ++v)
                lut.at<std::uint8_t>(v) = static_cast<std::uint8_t>(
                    std::clamp(std::nearbyint((v - low) * scale), 0.0, 255.0));
            cv::LUT(band, lut, band);
        }
        cv::Mat out;
        cv::merge(bands, out);
        return out;
    });
}

namespace {
// Each sample becomes v * gain + bias, rounded and limited to 0 to 255 through one table shared by
// all bands.
Image linear_map(const Image& image, double gain, double bias, const char* operation) {
    require_grey_or_colour(image, operation);
    return on_colour(image, [&](const cv::Mat& in) {
        cv::Mat lut(1, 256, CV_8UC1);
        for (int v = 0; v < 256; ++v)
            lut.at<std::uint8_t>(v) =
                static_cast<std::uint8_t>(std::clamp(std::nearbyint(v * gain + bias), 0.0, 255.0));
        cv::Mat out;
        cv::LUT(in, lut, out);
        return out;
    });
}
} // namespace

Image enhance_contrast(const Image& image, double factor) {
    require_grey_or_colour(image, "contrast");
    const Image grey = to_grey(image);
    // The bias mean * (1 - factor) holds the mean fixed. With mean 100 and factor 2, the value 150
    // becomes 200 and 100 stays 100.
    const double mean = grey.empty() ? 0.0 : std::nearbyint(cv::mean(grey.pixels())[0]);
    return linear_map(image, factor, mean * (1.0 - factor), "contrast");
}

Image enhance_brightness(const Image& image, double factor) {
    return linear_map(image, factor, 0.0, "brightness");
}

Image unsharp_mask(const Image& image, double radius, double percent, int threshold) {
    require_grey_or_colour(image, "unsharp mask");
    return on_colour(image, [&](const cv::Mat& in) {
        cv::Mat blurred;
        // A radius of 0 or less skips the blur, so every difference is 0 and the samples come out
        // unchanged.
        if (radius > 0)
            cv::GaussianBlur(in, blurred, cv::Size(0, 0), radius, radius, cv::BORDER_REPLICATE);
        else
            blurred = in;
        cv::Mat out(in.size(), in.type());
        const int n = in.cols * in.channels();
        const double amount = percent / 100.0;
        for (int y = 0; y < in.rows; ++y) {
            const std::uint8_t* s = in.ptr<std::uint8_t>(y);
            const std::uint8_t* b = blurred.ptr<std::uint8_t>(y);
            std::uint8_t* o = out.ptr<std::uint8_t>(y);
            for (int i = 0; i < n; ++i) {
                const int difference = s[i] - b[i];
                // Differences below threshold leave the sample as it is. With s 120, blur 100,
                // percent 50 and threshold 10, the difference 20 gives 130.
                if (std::abs(difference) < threshold) {
                    o[i] = s[i];
                    continue;
                }
                o[i] = static_cast<std::uint8_t>(
                    std::clamp(std::nearbyint(s[i] + difference * amount), 0.0, 255.0));
            }
        }
        return out;
    });
}

Image paste_onto_white(const Image& image, const Image& mask) {
    // The mask must be a grey picture of exactly the picture's width and height.
    if (mask.width() != image.width() || mask.height() != image.height() ||
        mask.mode() != Mode::grey)
        throw ImageError("a mask must be a grey picture of the picture's size");
    // A palette picture is blended in RGB, so the result has mode rgb rather than indices.
    const Image base = image.mode() == Mode::palette ? to_rgb(image) : image;
    cv::Mat out = base.pixels().clone();
    const int channels = out.channels();
    for (int y = 0; y < out.rows; ++y) {
        std::uint8_t* o = out.ptr<std::uint8_t>(y);
        const std::uint8_t* m = mask.row(y);
        for (int x = 0; x < out.cols; ++x) {
            const int keep = m[x];
            if (keep == 255)
                continue;
            for (int c = 0; c < channels; ++c) {
                std::uint8_t& v = o[x * channels + c];
                // The blend rounds to the nearest value. Black with mask 128 gives (0 + 255 * 127
                // + 127) / 255 = 127. In an rgba picture the alpha band also moves toward 255.
                const int blended = (v * keep + 255 * (255 - keep) + 127) / 255;
                v = static_cast<std::uint8_t>(
                    base.mode() == Mode::one_bit ? (blended >= 128 ? 255 : 0) : blended);
            }
        }
    }
    return with_dpi(Image::from_pixels(out, base.mode()), image);
}

std::optional<Image> alpha_channel(const Image& image) {
    if (image.mode() == Mode::rgba) {
        cv::Mat alpha;
        cv::extractChannel(image.pixels(), alpha, 3);
        return Image::from_pixels(alpha, Mode::grey);
    }
    if (image.mode() == Mode::palette) {
        const Palette& palette = image.palette();
        // A palette whose entries are all opaque reports no alpha, the same as an image without
        // alpha.
        if (std::all_of(palette.begin(), palette.end(),
                        [](const PaletteEntry& e) { return e.a == 255; }))
            return std::nullopt;
        cv::Mat alpha(image.height(), image.width(), CV_8UC1);
        // Each pixel's alpha is read from the palette entry its index names.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alpha.at<std::uint8_t>(y, x) = palette[image.row(y)[x]].a;
        return Image::from_pixels(alpha, Mode::grey);
    }
    return std::nullopt;
}

Image transparent_to_white(const Image& image) {
    // Only rgba pictures change; every other mode is returned as given.
    if (image.mode() != Mode::rgba)
        return image;
    cv::Mat out = image.pixels().clone();
    for (int y = 0; y < out.rows; ++y) {
        cv::Vec4b* row = out.ptr<cv::Vec4b>(y);
        // Only alpha exactly 0 is replaced; partly transparent pixels keep their values.
        for (int x = 0; x < out.cols; ++x)
            if (row[x][3] == 0)
                row[x] = cv::Vec4b(255, 255, 255, 255);
    }
    return with_dpi(Image::from_pixels(out, Mode::rgba), image);
}

RegionMeans::RegionMeans(const Image& grey)
    : grey_(grey) {
    // Any mode but grey is refused at construction, so mean can read one byte per pixel.
    if (grey.mode() != Mode::grey)
        throw ImageError("region means need a grey picture");
}

double RegionMeans::mean(int x0, int y0, int x1, int y1) const {
    // The area comes from the unclipped box, while the sum covers only its part inside the
    // picture. For example, x from -2 to 2 over one row of 100s gives 200 / 4 = 50. A box with
    // width or height of zero or less gives 0.
    const long area = static_cast<long>(std::max(0, x1 - x0)) * std::max(0, y1 - y0);
    if (area == 0)
        return 0.0;
    const int cx0 = std::clamp(x0, 0, grey_.width()), cx1 = std::clamp(x1, 0, grey_.width());
    const int cy0 = std::clamp(y0, 0, grey_.height()), cy1 = std::clamp(y1, 0, grey_.height());
    long sum = 0;
    for (int y = cy0; y < cy1; ++y) {
        const std::uint8_t* row = grey_.row(y);
        for (int x = cx0; x < cx1; ++x)
            sum += row[x];
    }
    return static_cast<double>(sum) / static_cast<double>(area);
}

} // namespace vantrel::image
