// Pictures as image elements: the recorded resolution as the element's scale (PNG, JPEG in
// dots per centimetre, BMP), none without a resolution or with image_dpi off, and damaged or
// oversized pictures refused with the file's name before any pixel memory is taken.
#include "io/image_loader.h"
#include "io/loader_support.h"
#include "io/testing/loader_test.h"
#include "platform/image/codec.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace vantrel::io {
namespace {

using ::testing::HasSubstr;

// Folder of fixture pictures, given by VANTREL_TESTDATA at build time.
const std::filesystem::path data = VANTREL_TESTDATA;

class ImageLoaderTest : public testing::LoaderTest {};

struct Resolution {
    const char* name;
    const char* file;
    double scale; // scene units per pixel; 0 for the identity
};

class ImageResolutions : public ImageLoaderTest, public ::testing::WithParamInterface<Resolution> {};

// Each listed file is 30 pixels wide and 20 high; the test checks the single element, its scale,
// its values and the result's extent.
TEST_P(ImageResolutions, ScaleFromTheFile) {
    auto r = load(ImageLoader(), data / GetParam().file);
    ASSERT_EQ(r.elements.size(), 1u);
    const auto& e = *r.elements[0];
    ASSERT_TRUE(e.is_image());
    EXPECT_EQ(e.image()->image->width(), 30);
    const auto& m = e.matrix;
    if (GetParam().scale == 0) {
        EXPECT_TRUE(m.is_identity());
    } else {
        // Files keep pixels per metre as whole numbers: 72 dpi is stored as 71.98.
        EXPECT_NEAR(m.a, GetParam().scale, GetParam().scale * 5e-4);
        EXPECT_NEAR(m.d, GetParam().scale, GetParam().scale * 5e-4);
    }
    EXPECT_EQ(e.values.at("id"), GetParam().file);
    EXPECT_EQ(e.values.at("width"), "100%");
    EXPECT_EQ(e.values.at("href"), (data / GetParam().file).string());
    ASSERT_TRUE(r.extent);
    // The extent's top is the 20-pixel height in scene units: about 66.67 for the 300 dpi PNG, and
    // 20 when the matrix is the identity.
    EXPECT_NEAR(r.extent->max_y, 20 * m.d, 1e-9);
}

// Expected scale is 1000/dpi. The JPEG's 118 dots per centimetre times 2.54 gives about 299.7 dpi,
// so a scale of about 3.336.
INSTANTIATE_TEST_SUITE_P(Files, ImageResolutions,
                         ::testing::Values(Resolution{"Png300", "p300.png", 3.3333},
                                           Resolution{"Png72", "p72.png", 1000.0 / 72},
                                           Resolution{"PngWithout", "p_nodpi.png", 0},
                                           Resolution{"JpegPerCentimetre", "j_dpcm.jpg",
                                                      1000.0 / (118 * 2.54)},
                                           Resolution{"Bmp150", "b150.bmp", 1000.0 / 150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoaderTest, ImageDpiOffKeepsOnePixelPerUnit) {
    // Switching the setting off drops the scale even for a file that records 300 dpi.
    kernel->setting(ValueType::Bool, "image_dpi", Value(false));
    auto r = load(ImageLoader(), data / "p300.png");
    EXPECT_TRUE(r.elements[0]->matrix.is_identity());
}

// Off however the kernel holds it: a boolean, a whole number, or the settings file's text.
TEST_F(ImageLoaderTest, ImageDpiOffInEveryFormReadsOff) {
    // Each value is set directly as an attribute, so the setting's reader must turn integer 0 and
    // the texts "False" and "0" into off.
    for (const Value& off : {Value(0), Value("False"), Value("0")}) {
        kernel->set_attr("image_dpi", off);
        auto r = load(ImageLoader(), data / "p300.png");
        ASSERT_EQ(r.elements.size(), 1u);
        EXPECT_TRUE(r.elements[0]->matrix.is_identity()) << str_of(off);
    }
}

// A header claiming 100000 x 100000 pixels, and headers cut short or damaged.
std::string png_claiming(std::uint32_t w, std::uint32_t h) {
    // Builds a minimal PNG-shaped byte string whose header chunk states w by h, for a picture the
    // image layer refuses on its size alone.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // Appends v as four bytes, most significant first.
    auto u32 = [&](std::uint32_t v) {
        for (int k = 3; k >= 0; --k)
            s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    };
    // Length of the header chunk, followed by its type and the two dimensions.
    u32(13);
    s += "IHDR";
    u32(w);
    u32(h);
    s += std::string("\x08\x02\x00\x00\x00", 5);
    u32(0); // crc, not checked before the size
    // Length zero for the closing chunk that follows.
    u32(0);
    s += "IEND";
    u32(0);
    return s;
}

// Builds a JPEG-shaped byte string whose frame header states h, then w, as two bytes each, most
// significant first.
std::string jpeg_claiming(std::uint16_t w, std::uint16_t h) {
    std::string s("\xff\xd8\xff\xc0\x00\x11\x08", 7);
    s.push_back(static_cast<char>(h >> 8));
    s.push_back(static_cast<char>(h & 0xff));
    s.push_back(static_cast<char>(w >> 8));
    s.push_back(static_cast<char>(w & 0xff));
    s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9", 12);
    return s;
}

// One refused file: its name, its bytes, and text that the FileError's reason must contain.
struct Bad {
    const char* name;
    const char* file;
    std::string bytes;
    const char* says;
};

class ImageBad : public ImageLoaderTest, public ::testing::WithParamInterface<Bad> {};

// Writes the bytes to a file, calls load directly rather than through the store, and requires a
// FileError whose path is that file.
TEST_P(ImageBad, RefusedNamingTheFile) {
    const auto p = file(GetParam().file, GetParam().bytes);
    try {
        ImageLoader().load(*kernel, p, options);
        // Reached only when load returns, which fails the case.
        FAIL() << "loaded";
    } catch (const elements::FileError& error) {
        EXPECT_EQ(error.path(), p.string());
        EXPECT_THAT(error.reason(), HasSubstr(GetParam().says));
    }
}

// Reads a fixture through the loaders' reader, so a missing fixture throws a FileError.
std::string bytes_of(const char* name) {
    return read_file_bytes(data / name);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImageBad,
    ::testing::Values(
        Bad{"PngBomb", "bomb.png", png_claiming(100000, 100000), "too large"},
        Bad{"JpegBomb", "bomb.jpg", jpeg_claiming(65000, 65000), "too large"},
        Bad{"BmpBomb", "bomb.bmp",
            [] {
                // Starts from the valid 150 dpi BMP and overwrites bytes of its width and height
                // so that the header claims a size past the image layer's limit.
                std::string s = bytes_of("b150.bmp");
                s[18] = s[19] = s[22] = s[23] = '\x7f'; // 0x7f7f wide and high
                s[20] = s[24] = '\x01';
                return s;
            }(),
            "too large"},
        Bad{"PngCutShort", "cut.png", bytes_of("p300.png").substr(0, 60), "Cannot read image"},
        Bad{"JpegCutShort", "cut.jpg", bytes_of("j_dpcm.jpg").substr(0, 100), "Cannot read image"},
        Bad{"BmpCutShort", "cut.bmp", bytes_of("b150.bmp").substr(0, 20), "cut short"},
        Bad{"NotAPicture", "text.png", "hello", "not a PNG, JPEG or BMP"}),
    [](const auto& info) { return std::string(info.param.name); });

// Mutated pictures of every kind: a result or a FileError, never a crash (run under ASan).
TEST_F(ImageLoaderTest, MutatedPicturesNeverCrash) {
    // The fixed seed makes every run try the same 300 mutated files.
    std::mt19937 rng(99);
    const std::vector<std::string> seeds = {bytes_of("p300.png"), bytes_of("j_dpcm.jpg"),
                                            bytes_of("b150.bmp")};
    const char* names[] = {"m.png", "m.jpg", "m.bmp"};
    for (int i = 0; i < 300; ++i) {
        const std::size_t k = rng() % seeds.size();
        std::string s = seeds[k];
        // At least one edit is made. The bound draws a fresh random number on each check, so the
        // count varies. One edit in four cuts the string at a random offset; the others overwrite
        // one byte.
        for (int edit = 0; edit < 1 + int(rng() % 4); ++edit) {
            const std::size_t at = rng() % s.size();
            if (rng() % 4 == 0)
                s.resize(at);
            else
                s[at] = static_cast<char>(rng() % 256);
            // Stops once a cut empties the string, because rng() % s.size() would then divide by
            // zero.
            if (s.empty())
                break;
        }
        const auto p = file(names[k], s);
        try {
            ImageLoader().load(*kernel, p, options);
        } catch (const elements::FileError& error) {
            // Any exception other than FileError escapes and fails the test; a FileError must
            // still name the mutated file.
            ASSERT_EQ(error.path(), p.string());
        }
    }
}

} // namespace
} // namespace vantrel::io
