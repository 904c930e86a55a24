/*
 * Tests the Image core together with the conversion, geometry and tone operations on small
 * hand-written images whose outputs can be checked pixel by pixel. grey_from builds a grey image
 * from nested rows. grey_at reads a pixel back through color_at, whose red band is the grey value
 * for one-bit and grey images. Each test pins down one rule: copy-on-write, mode validation, luma
 * weights, the 128 threshold, error diffusion, exact nearest reads, the half-pixel grid, rotation
 * direction, crop margins, content boxes and lookup tables.
 */
#include "platform/image/convert.h"
#include "platform/image/geometry.h"
#include "platform/image/tones.h"

#include <gtest/gtest.h>

namespace vantrel::image {
namespace {

Image grey_from(std::initializer_list<std::initializer_list<int>> rows) {
    const int height = static_cast<int>(rows.size());
    // The width comes from the first row; every row is taken to be that long.
    const int width = static_cast<int>(rows.begin()->size());
    cv::Mat pixels(height, width, CV_8UC1);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (int v : row)
            pixels.at<std::uint8_t>(y, x++) = static_cast<std::uint8_t>(v);
        ++y;
    }
    return Image::from_pixels(pixels, Mode::grey);
}

int grey_at(const Image& image, int x, int y) {
    // For a palette image this reads the red band of the pixel's entry.
    return image.color_at(x, y).r;
}

TEST(ImageCore, CopiesShareUntilOneIsWritten) {
    Image original = grey_from({{1, 2}, {3, 4}});
    Image copy = original;
    // The write detaches the copy, so the original keeps its 1.
    copy.writable_pixels().at<std::uint8_t>(0, 0) = 99;
    EXPECT_EQ(grey_at(original, 0, 0), 1);
    EXPECT_EQ(grey_at(copy, 0, 0), 99);
}

TEST(ImageCore, RejectsPixelsThatDoNotFitTheMode) {
    // Each call breaks one rule: three bands for grey, index 3 with a palette of 2, value 7 in
    // one-bit, a palette image without a palette, and column 1 of a one-pixel image.
    EXPECT_THROW(Image::from_pixels(cv::Mat(2, 2, CV_8UC3), Mode::grey), std::invalid_argument);
    EXPECT_THROW(
        Image::from_pixels(cv::Mat(1, 1, CV_8UC1, cv::Scalar(3)), Mode::palette, Palette(2)),
        std::invalid_argument);
    EXPECT_THROW(Image::from_pixels(cv::Mat(1, 1, CV_8UC1, cv::Scalar(7)), Mode::one_bit),
                 std::invalid_argument);
    EXPECT_THROW(Image(2, 2, Mode::palette), std::invalid_argument);
    EXPECT_THROW(grey_from({{1}}).color_at(1, 0), std::out_of_range);
    EXPECT_EQ(mode_from_name("RGBA"), Mode::rgba);
    EXPECT_EQ(mode_from_name("CMYK"), std::nullopt);
}

TEST(Convert, GreyIsLumaWhateverTheSourceMode) {
    cv::Mat rgb(1, 3, CV_8UC3);
    rgb.at<cv::Vec3b>(0, 0) = {255, 0, 0};
    rgb.at<cv::Vec3b>(0, 1) = {0, 255, 0};
    rgb.at<cv::Vec3b>(0, 2) = {0, 0, 255};
    const Image grey = to_grey(Image::from_pixels(rgb, Mode::rgb));
    // 76, 150 and 29 are 255 times about 0.299, 0.587 and 0.114.
    EXPECT_EQ(grey_at(grey, 0, 0), 76);
    EXPECT_EQ(grey_at(grey, 1, 0), 150);
    EXPECT_EQ(grey_at(grey, 2, 0), 29);

    const Image indexed = Image::from_pixels(cv::Mat(1, 1, CV_8UC1, cv::Scalar(1)), Mode::palette,
                                             {{0, 0, 0, 255}, {0, 255, 0, 10}});
    // Index 1 is read through its entry, pure green, so it greys to 150, and to_rgba keeps the
    // entry's alpha of 10.
    EXPECT_EQ(grey_at(to_grey(indexed), 0, 0), 150);
    EXPECT_EQ(to_rgba(indexed).color_at(0, 0), (PaletteEntry{0, 255, 0, 10}));
    EXPECT_EQ(to_rgb(grey_from({{9}})).color_at(0, 0), (PaletteEntry{9, 9, 9, 255}));
}

TEST(Convert, ThresholdSplitsAt128) {
    // 127 becomes black and 128 becomes white.
    const Image bits = to_one_bit_threshold(grey_from({{0, 127, 128, 255}}));
    EXPECT_EQ(bits.mode(), Mode::one_bit);
    EXPECT_EQ(grey_at(bits, 1, 0), 0);
    EXPECT_EQ(grey_at(bits, 2, 0), 255);
}

TEST(Convert, DiffusionKeepsTheMeanGreyAndSpreadsIt) {
    for (int level : {0, 64, 128, 200, 255}) {
        Image flat(64, 64, Mode::grey);
        flat.writable_pixels().setTo(level);
        const Image bits = to_one_bit_dithered(flat);
        ASSERT_EQ(bits.mode(), Mode::one_bit);
        // The share of white pixels must stay within 0.02 of level / 255.
        const double white = cv::countNonZero(bits.pixels()) / (64.0 * 64.0);
        EXPECT_NEAR(white, level / 255.0, 0.02) << "grey " << level;
        if (level == 64) { // a quarter white, spread out: every 4 x 4 block holds some
            for (int y = 0; y < 64; y += 4)
                for (int x = 0; x < 64; x += 4)
                    EXPECT_GT(cv::countNonZero(bits.pixels()(cv::Rect(x, y, 4, 4))), 0);
        }
    }
}

TEST(Geometry, ResampleKeepsOneBitAndPaletteValuesExact) {
    const Image bits = to_one_bit_threshold(grey_from({{0, 255}, {255, 0}}));
    // Bicubic is ignored for one-bit, so each source pixel becomes a 2 x 2 block: (1, 1) reads
    // source (0, 0) and (2, 1) reads source (1, 0).
    const Image big = resample(bits, 4, 4, Resampling::bicubic);
    EXPECT_EQ(big.mode(), Mode::one_bit);
    EXPECT_EQ(grey_at(big, 1, 1), 0);
    EXPECT_EQ(grey_at(big, 2, 1), 255);
    EXPECT_EQ(resample(bits, 0, 3, Resampling::nearest).width(), 0);
    EXPECT_THROW(resample(bits, -1, 3, Resampling::nearest), std::invalid_argument);
    // Box resampling averages the four pixels: (0 + 100 + 100 + 200) / 4 = 100.
    const Image half = resample(grey_from({{0, 100}, {100, 200}}), 1, 1, Resampling::box);
    EXPECT_EQ(grey_at(half, 0, 0), 100);
}

TEST(Geometry, TransformReadsTheSourceThroughTheMap) {
    const Image source = grey_from({{10, 20, 30}, {40, 50, 60}});
    // Target (u, v) reads (u + 1, v): a shift left by one, black where the source ends.
    const Image shifted = transform(source, 3, 2, {1, 0, 0, 1, 1, 0}, Resampling::bicubic);
    EXPECT_EQ(grey_at(shifted, 0, 0), 20);
    EXPECT_EQ(grey_at(shifted, 1, 1), 60);
    // Pixel (2, 0) would read column 3, past the source, so it is 0.
    EXPECT_EQ(grey_at(shifted, 2, 0), 0);
    // Scale by 2 with nearest: each source pixel fills a 2 x 2 block.
    const Image doubled = transform(source, 6, 4, {0.5, 0, 0, 0.5, 0, 0}, Resampling::nearest);
    // Target (3, 3) has its centre at 3.5, which reads 1.75 in the source: pixel (1, 1), value 50.
    EXPECT_EQ(grey_at(doubled, 3, 3), 50);
    EXPECT_EQ(grey_at(doubled, 5, 0), 30);
}

TEST(Geometry, RotateTurnsCounterClockwise) {
    const Image source = grey_from({{1, 2, 3}, {4, 5, 6}});
    // Expand makes the 3 x 2 source 2 x 3.
    const Image quarter = rotate(source, 90, Resampling::bilinear, true);
    ASSERT_EQ(quarter.width(), 2);
    ASSERT_EQ(quarter.height(), 3);
    EXPECT_EQ(grey_at(quarter, 0, 0), 3); // the top right corner comes to the top left
    EXPECT_EQ(grey_at(quarter, 1, 2), 4);
    // The general path agrees with the exact quarter turn.
    const Image general = rotate(source, 90 + 360, Resampling::nearest, true);
    EXPECT_TRUE(general.same_pixels(quarter));
    const Image square(10, 10, Mode::rgb);
    // 45 degrees on 10 x 10 needs 14.14, rounded up to 15; without expand the canvas keeps its 10.
    EXPECT_EQ(rotate(square, 45, Resampling::bicubic, true).width(), 15);
    EXPECT_EQ(rotate(square, 45, Resampling::bicubic, false).width(), 10);
}

TEST(Geometry, CropOutsideTheImageIsBlack) {
    const Image source = grey_from({{1, 2}, {3, 4}});
    // The box covers columns 1..2 and rows -1..0. Only source pixel (1, 0), value 2, lies inside,
    // and it lands at (0, 1).
    const Image cut = crop(source, 1, -1, 3, 1);
    ASSERT_EQ(cut.width(), 2);
    ASSERT_EQ(cut.height(), 2);
    EXPECT_EQ(grey_at(cut, 0, 0), 0);
    EXPECT_EQ(grey_at(cut, 0, 1), 2);
    EXPECT_EQ(grey_at(cut, 1, 1), 0);
    // An empty box wholly outside the image gives a 0 x 0 image rather than throwing.
    EXPECT_EQ(crop(source, 5, 5, 5, 5).width(), 0);
    EXPECT_THROW(crop(source, 2, 0, 1, 1), std::invalid_argument);
}

TEST(Geometry, ContentBoxHoldsThePixelsWithAnyBandSet) {
    // Set pixels at (1, 1) and (2, 2) give the box from (1, 1) to one past (2, 2).
    EXPECT_EQ(content_box(grey_from({{0, 0, 0}, {0, 7, 0}, {0, 0, 9}})), (PixelBox{1, 1, 3, 3}));
    EXPECT_EQ(content_box(grey_from({{0, 0}, {0, 0}})), std::nullopt);
    EXPECT_EQ(content_box(Image()), std::nullopt);
    // One band set is enough: a pure blue pixel counts.
    Image rgb(4, 3, Mode::rgb);
    // at takes row 2 and column 3, so the pixel sits at x = 3, y = 2.
    rgb.writable_pixels().at<cv::Vec3b>(2, 3) = {0, 0, 200};
    EXPECT_EQ(content_box(rgb), (PixelBox{3, 2, 4, 3}));
}

TEST(Tones, LookupMapsColourBandsAndKeepsAlpha) {
    LookupTable half;
    for (int v = 0; v < 256; ++v)
        half[v] = static_cast<std::uint8_t>(v / 2);
    const Image rgba =
        Image::from_pixels(cv::Mat(1, 1, CV_8UC4, cv::Scalar(200, 100, 50, 77)), Mode::rgba);
    // The alpha of 77 is not looked up.
    EXPECT_EQ(apply_lookup(rgba, half).color_at(0, 0), (PaletteEntry{100, 50, 25, 77}));
    const Image indexed = Image::from_pixels(cv::Mat(1, 1, CV_8UC1, cv::Scalar(0)), Mode::palette,
                                             {{200, 100, 50, 255}});
    // A palette image keeps its indices; the lookup changes its palette entries instead.
    EXPECT_EQ(apply_lookup(indexed, half).palette()[0], (PaletteEntry{100, 50, 25, 255}));
    // A one-bit image comes back as grey.
    EXPECT_EQ(apply_lookup(to_one_bit_threshold(grey_from({{255}})), half).mode(), Mode::grey);
}

TEST(Tones, InvertKeepsOneBitAndAlpha) {
    // 0 becomes 255, and the mode stays one-bit.
    const Image bits = invert(to_one_bit_threshold(grey_from({{0, 255}})));
    EXPECT_EQ(bits.mode(), Mode::one_bit);
    EXPECT_EQ(grey_at(bits, 0, 0), 255);
    const Image rgba =
        Image::from_pixels(cv::Mat(1, 1, CV_8UC4, cv::Scalar(0, 10, 255, 5)), Mode::rgba);
    // Each colour band becomes 255 minus itself, and the alpha of 5 is kept.
    EXPECT_EQ(invert(rgba).color_at(0, 0), (PaletteEntry{255, 245, 0, 5}));
}

} // namespace
} // namespace vantrel::image
