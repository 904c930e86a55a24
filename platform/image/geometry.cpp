/*
 * Resamples, warps, rotates, crops and bounds the content of images with OpenCV, returning fresh
 * images. Every result passes through like(), which keeps the source's mode, palette and
 * resolution. blank_like() gives zero-filled canvases for empty sizes and crop margins. One-bit
 * and palette sources are always read by nearest neighbour. rotate handles a whole quarter turn
 * with expand by cv::rotate; otherwise it builds an AffineMap about the centres and hands it to
 * transform.
 */
#include "platform/image/geometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace vantrel::image {

namespace {

// Interpolating these modes would blend bits or palette indices into values the mode cannot hold.
bool keeps_exact_values(Mode mode) {
    return mode == Mode::one_bit || mode == Mode::palette;
}

// from_pixels checks the pixels again against the mode and the copied palette.
Image like(const Image& source, cv::Mat pixels) {
    Image image = Image::from_pixels(std::move(pixels), source.mode(), source.palette());
    image.set_dpi(source.dpi());
    return image;
}

cv::Mat blank_like(const Image& source, int width, int height) {
    return cv::Mat::zeros(height, width, mat_type(source.mode()));
}

// Used only by transform, where box reads as bilinear and lanczos as bicubic.
int warp_interpolation(Mode mode, Resampling filter) {
    if (keeps_exact_values(mode))
        return cv::INTER_NEAREST;
    switch (filter) {
    case Resampling::nearest:
        return cv::INTER_NEAREST;
    case Resampling::box:
    case Resampling::bilinear:
        return cv::INTER_LINEAR;
    case Resampling::bicubic:
    case Resampling::lanczos:
        return cv::INTER_CUBIC;
    }
    // Reached only for a value outside the five enumerators.
    return cv::INTER_LINEAR;
}

} // namespace

Image resample(const Image& image, int width, int height, Resampling filter) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("An image cannot be resampled to a negative size");
    if (width == 0 || height == 0 || image.empty())
        return like(image, blank_like(image, width, height));
    // This default also serves Resampling::nearest, which leaves it as is.
    int interpolation = cv::INTER_NEAREST_EXACT;
    if (!keeps_exact_values(image.mode())) {
        switch (filter) {
        case Resampling::nearest:
            break;
        case Resampling::box:
            interpolation = cv::INTER_AREA;
            break;
        case Resampling::bilinear:
            interpolation = cv::INTER_LINEAR;
            break;
        case Resampling::bicubic:
            interpolation = cv::INTER_CUBIC;
            break;
        case Resampling::lanczos:
            interpolation = cv::INTER_LANCZOS4;
            break;
        }
    }
    cv::Mat out;
    cv::resize(image.pixels(), out, cv::Size(width, height), 0, 0, interpolation);
    return like(image, out);
}

Image transform(const Image& image, int width, int height, const AffineMap& map,
                Resampling filter) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("An image cannot be transformed to a negative size");
    if (width == 0 || height == 0 || image.empty())
        return like(image, blank_like(image, width, height));
    // OpenCV puts pixel centres on whole numbers; our grid has them at halves.
    const cv::Matx23d inverse(map.a, map.c, map.e + 0.5 * (map.a + map.c) - 0.5, map.b, map.d,
                              map.f + 0.5 * (map.b + map.d) - 0.5);
    cv::Mat out;
    // The matrix goes from target to source, hence WARP_INVERSE_MAP; reads past the source give 0.
    cv::warpAffine(image.pixels(), out, inverse, cv::Size(width, height),
                   warp_interpolation(image.mode(), filter) | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return like(image, out);
}

Image rotate(const Image& image, double degrees, Resampling filter, bool expand) {
    // fmod keeps the sign, so -90 becomes 270 here and 450 becomes 90.
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0)
        turn += 360.0;
    if (turn == 0.0)
        return like(image, image.pixels().clone());
    // An empty image skips this branch and reaches transform, which returns an empty canvas.
    if (expand && !image.empty() && std::fmod(turn, 90.0) == 0.0) {
        cv::Mat out;
        const int code = turn == 90.0    ? cv::ROTATE_90_COUNTERCLOCKWISE
                         : turn == 180.0 ? cv::ROTATE_180
                                         : cv::ROTATE_90_CLOCKWISE;
        cv::rotate(image.pixels(), out, code);
        return like(image, out);
    }
    const double radians = turn * CV_PI / 180.0;
    const double cos_a = std::cos(radians), sin_a = std::sin(radians);
    const double w = image.width(), h = image.height();
    int width = image.width(), height = image.height();
    if (expand) {
        // A hair below whole numbers so that rounding noise does not add a pixel.
        width = static_cast<int>(std::ceil(std::abs(w * cos_a) + std::abs(h * sin_a) - 1e-9));
        height = static_cast<int>(std::ceil(std::abs(w * sin_a) + std::abs(h * cos_a) - 1e-9));
    }
    // Target offset from its centre, turned back clockwise, read from the source's centre.
    const double tx = width / 2.0, ty = height / 2.0;
    // The target centre (tx, ty) lands on the source centre. For 90 degrees on a 3 x 2 image the
    // canvas is 2 x 3, and target centre (0.5, 0.5) reads (2.5, 0.5), the top right source pixel.
    const AffineMap map{cos_a,
                        sin_a,
                        -sin_a,
                        cos_a,
                        w / 2.0 - (cos_a * tx - sin_a * ty),
                        h / 2.0 - (sin_a * tx + cos_a * ty)};
    return transform(image, width, height, map, filter);
}

Image crop(const Image& image, int left, int upper, int right, int lower) {
    if (right < left || lower < upper)
        throw std::invalid_argument("A crop box needs right >= left and lower >= upper");
    cv::Mat out = blank_like(image, right - left, lower - upper);
    // Only the overlap of the box and the image is copied, shifted by (-left, -upper). A box
    // wholly outside the image stays all 0.
    const int x0 = std::max(left, 0), y0 = std::max(upper, 0);
    const int x1 = std::min(right, image.width()), y1 = std::min(lower, image.height());
    if (x1 > x0 && y1 > y0)
        image.pixels()(cv::Rect(x0, y0, x1 - x0, y1 - y0))
            .copyTo(out(cv::Rect(x0 - left, y0 - upper, x1 - x0, y1 - y0)));
    return like(image, out);
}

std::optional<PixelBox> content_box(const Image& image) {
    if (image.empty())
        return std::nullopt;
    // Several bands are first reduced to their per-pixel maximum, so a pixel with any band set
    // counts as content.
    cv::Mat any = image.pixels();
    if (any.channels() > 1)
        cv::reduce(any.reshape(1, any.rows * any.cols), any, 1, cv::REDUCE_MAX);
    any = any.reshape(1, image.height());
    std::vector<cv::Point> set;
    cv::findNonZero(any, set);
    if (set.empty())
        return std::nullopt;
    const cv::Rect r = cv::boundingRect(set);
    // boundingRect gives a start and a size, so right and lower land one past the last set pixel.
    return PixelBox{r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace vantrel::image
