#include "platform/image/codec.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>

namespace vantrel::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

Image random_image(Mode mode, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Palette palette;
    if (mode == Mode::palette)
        for (int i = 0; i < 5; ++i) // distinct colours, two of them partly transparent
            palette.push_back({static_cast<std::uint8_t>(40 * i), 7,
                               static_cast<std::uint8_t>(200 - i),
                               static_cast<std::uint8_t>(i < 2 ? 100 + i : 255)});
    Image image(width, height, mode, palette);
    cv::Mat& pixels = image.writable_pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * image.bands(); ++x) {
            std::uint8_t v = static_cast<std::uint8_t>(random());
            if (mode == Mode::one_bit)
                v = (v & 1) ? 255 : 0;
            if (mode == Mode::palette)
                v = static_cast<std::uint8_t>(v % palette.size());
            pixels.ptr<std::uint8_t>(y)[x] = v;
        }
    return image;
}

struct ModeCase {
    const char* name;
    Mode mode;
    int width, height;
};

class PngRoundTrip : public testing::TestWithParam<ModeCase> {};

TEST_P(PngRoundTrip, DecodesBackToTheSamePixelsModeAndResolution) {
    const ModeCase& c = GetParam();
    Image image = random_image(c.mode, c.width, c.height, 7);
    image.set_dpi(Dpi{300.0, 150.0});
    const Image back = decode_image(encode_png(image), "round trip");
    EXPECT_EQ(mode_name(back.mode()), mode_name(c.mode));
    EXPECT_TRUE(back.same_pixels(image));
    ASSERT_TRUE(back.dpi().has_value());
    EXPECT_NEAR(back.dpi()->x, 300.0, 0.0254); // pHYs counts dots per metre
    EXPECT_NEAR(back.dpi()->y, 150.0, 0.0254);
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, PngRoundTrip,
    testing::Values(ModeCase{"one_bit_width_not_a_multiple_of_8", Mode::one_bit, 13, 5},
                    ModeCase{"grey", Mode::grey, 17, 9},
                    ModeCase{"palette_with_alpha", Mode::palette, 9, 11},
                    ModeCase{"rgb", Mode::rgb, 31, 4}, ModeCase{"rgba", Mode::rgba, 6, 6},
                    ModeCase{"single_pixel", Mode::rgb, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecode, PictureWithoutResolutionHasNone) {
    const Image image = random_image(Mode::grey, 4, 4, 1);
    EXPECT_FALSE(decode_image(encode_png(image), "x").dpi().has_value());
}

TEST(PngDecode, OtherWritersFilesReadInTheirModes) {
    // OpenCV's own writer: BGR order, grey with alpha and 16-bit samples.
    cv::Mat bgr(2, 2, CV_8UC3, cv::Scalar(10, 20, 30)); // b, g, r
    Bytes bytes;
    cv::imencode(".png", bgr, bytes);
    Image image = decode_image(bytes, "bgr");
    EXPECT_EQ(image.mode(), Mode::rgb);
    EXPECT_EQ(image.color_at(1, 1), (PaletteEntry{30, 20, 10, 255}));

    cv::Mat deep(2, 2, CV_16UC1, cv::Scalar(65535));
    cv::imencode(".png", deep, bytes);
    image = decode_image(bytes, "deep");
    EXPECT_EQ(image.mode(), Mode::grey);
    EXPECT_EQ(image.color_at(0, 0).r, 255);
}

TEST(PngEncode, EmptyImageIsAnError) {
    EXPECT_THROW(encode_png(Image()), ImageError);
}

Bytes jpeg_fixture(bool colour) {
    cv::Mat picture(16, 24, colour ? CV_8UC3 : CV_8UC1);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols * picture.channels(); ++x)
            picture.ptr<std::uint8_t>(y)[x] = static_cast<std::uint8_t>(x * 5 + y * 3);
    Bytes bytes;
    cv::imencode(".jpg", picture, bytes);
    return bytes;
}

TEST(JpegDecode, GivesSizeModeAndRecordedResolution) {
    Bytes colour = jpeg_fixture(true);
    // The JFIF header's density: units 1 (per inch), 200 x 100.
    ASSERT_EQ(std::string(colour.begin() + 6, colour.begin() + 10), "JFIF");
    colour[13] = 1;
    colour[14] = 0, colour[15] = 200, colour[16] = 0, colour[17] = 100;
    const Image image = decode_image(colour, "colour.jpg");
    EXPECT_EQ(image.width(), 24);
    EXPECT_EQ(image.height(), 16);
    EXPECT_EQ(image.mode(), Mode::rgb);
    EXPECT_EQ(image.dpi(), (Dpi{200.0, 100.0}));

    const Image grey = decode_image(jpeg_fixture(false), "grey.jpg");
    EXPECT_EQ(grey.mode(), Mode::grey);
    EXPECT_EQ(grey.width(), 24);
    EXPECT_NEAR(grey.color_at(10, 2).r, 56, 6); // lossy, but near what was written
}

void expect_error_naming(const Bytes& bytes, const std::string& name) {
    try {
        decode_image(bytes, name);
        FAIL() << "decoded without error";
    } catch (const ImageError& error) {
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
}

TEST(DecodeErrors, NameTheSourceAndSayWhy) {
    expect_error_naming({}, "empty.png");
    expect_error_naming({'G', 'I', 'F', '8', '9', 'a'}, "picture.gif");
    Bytes png = encode_png(random_image(Mode::rgb, 8, 8, 2));
    expect_error_naming(Bytes(png.begin(), png.begin() + 8), "signature-only.png");
    expect_error_naming(Bytes(png.begin(), png.begin() + png.size() / 2), "half.png");
}

TEST(DecodeErrors, MutatedPngBytesNeverCrash) {
    // Truncations at every length and random byte damage: each is a picture or an ImageError.
    for (const Mode mode : {Mode::palette, Mode::rgba, Mode::one_bit}) {
        const Bytes good = encode_png(random_image(mode, 12, 7, 3));
        for (std::size_t length = 0; length < good.size(); ++length) {
            try {
                decode_image(Bytes(good.begin(), good.begin() + length), "cut.png");
            } catch (const ImageError&) {
            }
        }
        std::mt19937 random(11);
        for (int round = 0; round < 400; ++round) {
            Bytes bad = good;
            const int damage = 1 + round % 4;
            for (int i = 0; i < damage; ++i)
                bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
            if (round % 5 == 0) // a chunk length turned huge
                bad[8 + random() % 4] = 0xff;
            try {
                const Image image = decode_image(bad, "damaged.png");
                EXPECT_GE(image.width(), 0);
            } catch (const ImageError&) {
            }
        }
    }
}

TEST(DecodeErrors, MutatedJpegBytesNeverCrash) {
    const Bytes good = jpeg_fixture(true);
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        Bytes bad(good.begin(), good.begin() + 3 + random() % (good.size() - 3));
        for (int i = 0; i < round % 3 && bad.size() > 3; ++i)
            bad[3 + random() % (bad.size() - 3)] = static_cast<std::uint8_t>(random());
        try {
            decode_image(bad, "damaged.jpg");
        } catch (const ImageError&) {
        }
    }
}

TEST(LoadImage, FileErrorsNameTheFile) {
    const auto folder = std::filesystem::temp_directory_path() / "vantrel_image_test";
    std::filesystem::create_directories(folder);
    const auto missing = folder / "missing.png";
    EXPECT_THROW(
        {
            try {
                load_image(missing);
            } catch (const ImageError& e) {
                EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos);
                throw;
            }
        },
        ImageError);
    EXPECT_THROW(load_image(folder), ImageError);

    const auto path = folder / "saved.png";
    const Image image = random_image(Mode::palette, 5, 3, 4);
    save_png(image, path);
    EXPECT_TRUE(load_image(path).same_pixels(image));
    EXPECT_THROW(save_png(image, folder / "no-such-folder" / "x.png"), ImageError);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vantrel::image
