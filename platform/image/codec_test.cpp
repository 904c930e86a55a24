/*
 * Tests the picture codec. PNG round trips in every mode must keep pixels, mode and resolution.
 * Files written by OpenCV must read back in the program's modes, and JPEGs must report size, mode
 * and their JFIF density. Cut, damaged or oversized inputs must end either in a picture or in an
 * ImageError that names the source. random_image and jpeg_fixture build the inputs, and
 * expect_error_naming checks the error text. The damage tests draw from fixed mt19937 seeds, so
 * each run alters the same bytes.
 */
#include "platform/image/codec.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <random>
#include <string>
#include <zlib.h>

namespace vantrel::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a seeded test picture, so a given seed always gives the same pixels. One value is drawn
// per sample, not per pixel. One-bit samples are forced to 0 or 255, and palette samples are
// reduced to an index below the palette's size.
Image random_image(Mode mode, int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Palette palette;
    // Only palette mode gets entries; every other mode passes an empty palette to the constructor.
    if (mode == Mode::palette)
        for (int i = 0; i < 5; ++i) // distinct colours, two of them partly transparent
            palette.push_back({static_cast<std::uint8_t>(40 * i), 7,
                               static_cast<std::uint8_t>(200 - i),
                               static_cast<std::uint8_t>(i < 2 ? 100 + i : 255)});
    Image image(width, height, mode, palette);
    cv::Mat& pixels = image.writable_pixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * image.bands(); ++x) {
            // mt19937 yields 32-bit values; the cast keeps the low 8 bits.
            std::uint8_t v = static_cast<std::uint8_t>(random());
            if (mode == Mode::one_bit)
                v = (v & 1) ? 255 : 0;
            if (mode == Mode::palette)
                v = static_cast<std::uint8_t>(v % palette.size());
            pixels.ptr<std::uint8_t>(y)[x] = v;
        }
    return image;
}

// name becomes the test's suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct ModeCase {
    const char* name;
    Mode mode;
    int width, height;
};

class PngRoundTrip : public testing::TestWithParam<ModeCase> {};

TEST_P(PngRoundTrip, DecodesBackToTheSamePixelsModeAndResolution) {
    const ModeCase& c = GetParam();
    Image image = random_image(c.mode, c.width, c.height, 7);
    // Different x and y densities make a swapped pair fail the checks below.
    image.set_dpi(Dpi{300.0, 150.0});
    const Image back = decode_image(encode_png(image), "round trip");
    EXPECT_EQ(mode_name(back.mode()), mode_name(c.mode));
    EXPECT_TRUE(back.same_pixels(image));
    ASSERT_TRUE(back.dpi().has_value());
    // 300 dpi is 11811.02 dots per metre and is stored as 11811, which reads back as about
    // 299.9994 dpi. The tolerance 0.0254 dpi is exactly one dot per metre.
    EXPECT_NEAR(back.dpi()->x, 300.0, 0.0254); // pHYs counts dots per metre
    EXPECT_NEAR(back.dpi()->y, 150.0, 0.0254);
}

// Width 13 in one-bit mode leaves a part-filled last byte in each packed row. The 1 x 1 case is
// the smallest picture.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, PngRoundTrip,
    testing::Values(ModeCase{"one_bit_width_not_a_multiple_of_8", Mode::one_bit, 13, 5},
                    ModeCase{"grey", Mode::grey, 17, 9},
                    ModeCase{"palette_with_alpha", Mode::palette, 9, 11},
                    ModeCase{"rgb", Mode::rgb, 31, 4}, ModeCase{"rgba", Mode::rgba, 6, 6},
                    ModeCase{"single_pixel", Mode::rgb, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// No set_dpi call, so the encoded PNG carries no resolution and none may appear on decoding.
TEST(PngDecode, PictureWithoutResolutionHasNone) {
    const Image image = random_image(Mode::grey, 4, 4, 1);
    EXPECT_FALSE(decode_image(encode_png(image), "x").dpi().has_value());
}

TEST(PngDecode, OtherWritersFilesReadInTheirModes) {
    // OpenCV's own writer: BGR order, grey with alpha and 16-bit samples.
    cv::Mat bgr(2, 2, CV_8UC3, cv::Scalar(10, 20, 30)); // b, g, r
    Bytes bytes;
    // Scalar(10, 20, 30) is blue 10, green 20, red 30 in OpenCV's order. Read as rgb, the pixel
    // must come back as r 30, g 20, b 10, with alpha 255 because the picture has no alpha.
    cv::imencode(".png", bgr, bytes);
    Image image = decode_image(bytes, "bgr");
    EXPECT_EQ(image.mode(), Mode::rgb);
    EXPECT_EQ(image.color_at(1, 1), (PaletteEntry{30, 20, 10, 255}));

    cv::Mat deep(2, 2, CV_16UC1, cv::Scalar(65535));
    // imencode overwrites bytes, so the buffer from the BGR picture can be reused.
    cv::imencode(".png", deep, bytes);
    image = decode_image(bytes, "deep");
    EXPECT_EQ(image.mode(), Mode::grey);
    // The full-scale 16-bit sample 65535 must read as 255 in the 8-bit grey picture.
    EXPECT_EQ(image.color_at(0, 0).r, 255);
}

TEST(PngEncode, EmptyImageIsAnError) {
    // A default-built Image has no pixels, and encoding it must throw.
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
    // After the SOI and APP0 markers and the 2-byte length, "JFIF\0" fills bytes 6 to 10. Bytes 11
    // and 12 hold the version, byte 13 the units, and bytes 14 to 17 the big-endian X and Y
    // densities.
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

// A caller's own cap refuses a picture the default would take, before it is decoded.
TEST(DecodeErrors, CallersPixelCapRefusesLargerPictures) {
    // 24 * 16 = 384 pixels. A cap of 384 must decode and a cap of 383 must throw, for both the
    // JPEG and the PNG path.
    const Bytes jpeg = jpeg_fixture(true); // 24 x 16
    const Bytes png = encode_png(random_image(Mode::rgb, 24, 16, 3));
    for (const Bytes& bytes : {jpeg, png}) {
        EXPECT_EQ(decode_image(bytes, "fits", 24 * 16).width(), 24);
        EXPECT_THROW(decode_image(bytes, "too large", 24 * 16 - 1), ImageError);
    }
}

// FAIL() records the failure and returns, so a decode that succeeds never reaches the catch.
void expect_error_naming(const Bytes& bytes, const std::string& name) {
    try {
        decode_image(bytes, name);
        FAIL() << "decoded without error";
    } catch (const ImageError& error) {
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
}

TEST(DecodeErrors, NameTheSourceAndSayWhy) {
    // The cases are empty input, a bare GIF signature, only the 8-byte PNG signature, and the
    // first half of a PNG.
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
        // Every proper prefix, from zero bytes to one short of the whole file, is decoded once.
        for (std::size_t length = 0; length < good.size(); ++length) {
            try {
                decode_image(Bytes(good.begin(), good.begin() + length), "cut.png");
            } catch (const ImageError&) {
            }
        }
        std::mt19937 random(11);
        for (int round = 0; round < 400; ++round) {
            Bytes bad = good;
            // Damage cycles through 1 to 4 overwritten bytes per round.
            const int damage = 1 + round % 4;
            for (int i = 0; i < damage; ++i)
                bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
            // Bytes 8 to 11 hold the first chunk's length, just after the 8-byte signature.
            if (round % 5 == 0) // a chunk length turned huge
                bad[8 + random() % 4] = 0xff;
            try {
                const Image image = decode_image(bad, "damaged.png");
                // The check only needs some result; the test passes as long as each input ends in
                // a picture or an ImageError.
                EXPECT_GE(image.width(), 0);
            } catch (const ImageError&) {
            }
        }
    }
}

// Header fields set to any value, with the chunk's checksum made right again so the decoder
// reads on: a size that claims gigabytes is refused before memory is taken.
TEST(DecodeErrors, RewrittenPngHeadersNeverCrashOrAllocateTheClaim) {
    // Layout: signature in bytes 0 to 7, IHDR length in 8 to 11, type in 12 to 15, and the 13 data
    // bytes from 16 on. Those are width, height, bit depth, colour type, then compression, filter
    // and interlace, with the CRC after them.
    Bytes good = encode_png(random_image(Mode::rgb, 13, 7, 5));
    ASSERT_EQ(std::string(good.begin() + 12, good.begin() + 16), "IHDR");
    const std::uint32_t sizes[] = {0, 1, 7, 13, 300, 65535, 1u << 20, 0x7fffffff, 0xffffffff};
    const std::uint8_t depths[] = {0, 1, 2, 4, 8, 16, 255};
    const std::uint8_t colour_types[] = {0, 2, 3, 4, 6, 7, 255};
    auto put_u32 = [](std::uint8_t* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    std::mt19937 random(17);
    for (int round = 0; round < 1500; ++round) {
        Bytes bad = good;
        std::uint8_t* ihdr = &bad[16];
        put_u32(ihdr, sizes[random() % std::size(sizes)]);
        put_u32(ihdr + 4, sizes[random() % std::size(sizes)]);
        ihdr[8] = depths[random() % std::size(depths)];
        ihdr[9] = colour_types[random() % std::size(colour_types)];
        // Compression, filter and interlace stay 0 three times in four and take a random byte
        // otherwise.
        for (int i = 10; i < 13; ++i)
            ihdr[i] = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : 0;
        // zlib's crc32 over the chunk type and its 13 data bytes (17 bytes from offset 12) makes
        // the checksum match, so the decoder goes on to the rewritten fields.
        put_u32(ihdr + 13, static_cast<std::uint32_t>(crc32(0, &bad[12], 17)));
        // The claimed pixel count is computed in 64 bits, so 0xffffffff x 0xffffffff does not
        // wrap.
        const std::uint64_t claimed = std::uint64_t{(std::uint32_t(ihdr[0]) << 24) |
                                                    (std::uint32_t(ihdr[1]) << 16) |
                                                    (std::uint32_t(ihdr[2]) << 8) | ihdr[3]} *
                                      ((std::uint32_t(ihdr[4]) << 24) |
                                       (std::uint32_t(ihdr[5]) << 16) |
                                       (std::uint32_t(ihdr[6]) << 8) | ihdr[7]);
        try {
            const Image image = decode_image(bad, "header.png");
            EXPECT_LE(static_cast<std::uint64_t>(image.width()) * image.height(), max_png_pixels);
        } catch (const ImageError& error) {
            // Only claims beyond max_png_pixels must say "too large". Smaller bad headers may fail
            // for any reason.
            if (claimed > max_png_pixels) {
                EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos);
            }
        }
    }
}

TEST(DecodeErrors, MutatedJpegBytesNeverCrash) {
    const Bytes good = jpeg_fixture(true);
    std::mt19937 random(13);
    for (int round = 0; round < 300; ++round) {
        // The length runs from 3 up to one short of the whole file. The first three bytes are
        // never cut or changed, so each input still begins like a JPEG.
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
    // The inner catch checks that the message holds the full path, then rethrows so EXPECT_THROW
    // also sees the ImageError.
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
    // A directory path must fail like a missing file.
    EXPECT_THROW(load_image(folder), ImageError);

    const auto path = folder / "saved.png";
    const Image image = random_image(Mode::palette, 5, 3, 4);
    // A palette picture goes through a file on disk and must come back with the same pixels.
    save_png(image, path);
    EXPECT_TRUE(load_image(path).same_pixels(image));
    // Saving into a folder that does not exist must throw ImageError rather than fail silently.
    EXPECT_THROW(save_png(image, folder / "no-such-folder" / "x.png"), ImageError);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vantrel::image
