/*
 * Checks the tone, filter, alpha and region-mean operations of enhance.h against values worked by
 * hand on tiny images. grey_row builds a one-row grey image, and values_of flattens any image back
 * to ints, row by row and band by band, so each test compares whole outputs as plain vectors. A
 * parameterised suite runs every tone operation on the same four-pixel row. The remaining tests
 * each build their own small image.
 */
#include "platform/image/enhance.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

// The mat owns its memory and is continuous, so from_pixels takes it without copying.
Image grey_row(std::vector<std::uint8_t> values) {
    cv::Mat m(1, static_cast<int>(values.size()), CV_8UC1);
    for (std::size_t i = 0; i < values.size(); ++i)
        m.at<std::uint8_t>(0, static_cast<int>(i)) = values[i];
    return Image::from_pixels(m, Mode::grey);
}

// Reads width times bands bytes per row, so an rgba pixel yields four values in stored order.
std::vector<int> values_of(const Image& image) {
    std::vector<int> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() * image.bands(); ++x)
            out.push_back(image.row(y)[x]);
    return out;
}

struct ToneCase {
    std::string name;
    // A plain function pointer: each case's capture-free lambda converts to it.
    Image (*run)(const Image&);
    std::vector<int> expected;
    // Lets gtest print a failing case by its name.
    friend void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }
};

class ToneOperations : public testing::TestWithParam<ToneCase> {};

// The row 50, 100, 150, 200: mean 125.
TEST_P(ToneOperations, GiveTheHandComputedValues) {
    EXPECT_EQ(values_of(GetParam().run(grey_row({50, 100, 150, 200}))), GetParam().expected);
}

// Worked numbers for the expected rows. Stretching 50..200 to 0..255 sends 100 to (100 - 50) * 255
// / 150 = 85. With a cutoff of 25, one pixel is dropped at each end, so 100..150 is stretched and
// 50 and 200 clip. Contrast 2 moves 50 to 125 - 150 = -25 and 200 to 275, and both are held within
// 0..255.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneOperations,
    testing::Values(ToneCase{"auto_contrast_stretches_to_full_range",
                             [](const Image& i) { return auto_contrast(i, 0); },
                             {0, 85, 170, 255}},
                    ToneCase{"auto_contrast_cutoff_ignores_one_pixel_each_end",
                             [](const Image& i) { return auto_contrast(i, 25); },
                             {0, 0, 255, 255}},
                    ToneCase{"contrast_zero_is_flat_mean_grey",
                             [](const Image& i) { return enhance_contrast(i, 0); },
                             {125, 125, 125, 125}},
                    ToneCase{"contrast_two_doubles_distance_from_mean",
                             [](const Image& i) { return enhance_contrast(i, 2); },
                             {0, 75, 175, 255}},
                    ToneCase{"brightness_scales",
                             [](const Image& i) { return enhance_brightness(i, 0.5); },
                             {25, 50, 75, 100}},
                    ToneCase{"unsharp_threshold_above_every_difference_keeps_all",
                             [](const Image& i) { return unsharp_mask(i, 2, 500, 200); },
                             {50, 100, 150, 200}}),
    [](const auto& info) { return info.param.name; });

// 0.299 * 100 + 0.587 * 50 + 0.114 * 200 = 82.05, and adding the offset 1 rounds to 83. White
// gives 256, and the expected value is 255.
TEST(Enhance, WeightedGreyAddsTheOffsetAndRounds) {
    cv::Mat m(1, 2, CV_8UC3);
    m.at<cv::Vec3b>(0, 0) = {100, 50, 200};
    m.at<cv::Vec3b>(0, 1) = {255, 255, 255};
    const Image grey = to_grey_weighted(Image::from_pixels(m, Mode::rgb), 0.299, 0.587, 0.114, 1);
    EXPECT_EQ(values_of(grey), (std::vector<int>{83, 255}));
}

TEST(Enhance, EdgeKernelAtCentreAndRepeatedBorder) {
    cv::Mat m(3, 3, CV_8UC1, cv::Scalar(100));
    m.at<std::uint8_t>(1, 1) = 110;
    const Image out = edge_enhance(Image::from_pixels(m, Mode::grey));
    EXPECT_EQ(out.row(1)[1], 150); // (10 * 110 - 8 * 100) / 2
    EXPECT_EQ(out.row(0)[0], 95);  // (10 * 100 - 7 * 100 - 110) / 2
}

// Pixels beside the step overshoot on each side of it, while a pixel far from the step stays 100.
TEST(Enhance, UnsharpMaskSteepensAnEdgeAndRefusesOneBit) {
    const Image edge = grey_row({100, 100, 100, 100, 200, 200, 200, 200});
    const std::vector<int> out = values_of(unsharp_mask(edge, 1, 100, 0));
    EXPECT_LT(out[3], 100);
    EXPECT_GT(out[4], 200);
    EXPECT_EQ(out[0], 100);
    const Image bits = Image::from_pixels(cv::Mat(2, 2, CV_8UC1, cv::Scalar(255)), Mode::one_bit);
    EXPECT_THROW(unsharp_mask(bits, 1, 100, 0), ImageError);
}

// A mask of 0 keeps white, 255 keeps the image's black, and 128 gives 255 * (1 - 128 / 255) = 127.
// A mask of another size throws.
TEST(Enhance, PasteOntoWhiteBlendsByTheMask) {
    const Image black = grey_row({0, 0, 0});
    EXPECT_EQ(values_of(paste_onto_white(black, grey_row({0, 128, 255}))),
              (std::vector<int>{255, 127, 0}));
    EXPECT_THROW(paste_onto_white(black, grey_row({0, 0})), ImageError);
}

TEST(Enhance, TransparentPixelsBecomeWhiteAndAlphaIsReadBack) {
    cv::Mat m(1, 2, CV_8UC4);
    // Alpha 0 turns the pixel opaque white; the second pixel, with alpha 40, comes back unchanged.
    m.at<cv::Vec4b>(0, 0) = {10, 20, 30, 0};
    m.at<cv::Vec4b>(0, 1) = {10, 20, 30, 40};
    const Image rgba = Image::from_pixels(m, Mode::rgba);
    EXPECT_EQ(values_of(transparent_to_white(rgba)),
              (std::vector<int>{255, 255, 255, 255, 10, 20, 30, 40}));
    EXPECT_EQ(values_of(*alpha_channel(rgba)), (std::vector<int>{0, 40}));
    EXPECT_FALSE(alpha_channel(grey_row({1})));
}

TEST(Enhance, RegionMeansCountOutsideAsZero) {
    cv::Mat m = (cv::Mat_<std::uint8_t>(2, 2) << 10, 20, 30, 40);
    const RegionMeans means(Image::from_pixels(m, Mode::grey));
    EXPECT_DOUBLE_EQ(means.mean(0, 0, 2, 2), 25.0);
    // The box from (-1, -1) to (1, 1) covers four cells, but only pixel 10 lies inside, so the
    // mean is 10 / 4 = 2.5: cells outside the image count as 0 in the average.
    EXPECT_DOUBLE_EQ(means.mean(-1, -1, 1, 1), 2.5);
    EXPECT_DOUBLE_EQ(means.mean(1, 0, 2, 1), 20.0);
    EXPECT_DOUBLE_EQ(means.mean(3, 3, 3, 5), 0.0);
}

} // namespace
} // namespace vantrel::image
