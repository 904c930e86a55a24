// Drawings rendered on the picture canvas against an independent SVG renderer's pictures of the
// same files, compared as black-and-white masks: the ink boxes must sit together and the masks,
// aligned by those boxes, must overlap.
#include "gui/render/laser_render.h"
#include "gui/render/testing/loaded_design.h"
#include "gui/wx/image_canvas.h"
#include "platform/image/codec.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel::gui {
namespace {

namespace fs = std::filesystem;

constexpr double zoom = 2.0;                       // picture pixels per SVG pixel
constexpr double scene_units_per_px = 1000.0 / 96; // the loader's 96 pixels an inch

struct Mask {
    int width = 0, height = 0;
    std::vector<bool> ink;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long count = 0;

    Mask(const image::Image& picture, const std::function<bool(image::PaletteEntry)>& is_ink)
        : width(picture.width())
        , height(picture.height())
        , ink(static_cast<std::size_t>(width) * height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (is_ink(picture.color_at(x, y))) {
                    ink[static_cast<std::size_t>(y) * width + x] = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++count;
                }
    }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ink[static_cast<std::size_t>(y) * width + x];
    }
};

struct Fixture {
    const char* file;
    double max_offset;  // pixels the ink boxes' centres may differ by, in each direction
    double min_overlap; // intersection over union of the aligned masks
};

class ExternalRender : public ::testing::TestWithParam<Fixture> {};

TEST_P(ExternalRender, InkAgreesWithAnIndependentRenderer) {
    const fs::path fixture = fs::path(VANTREL_RENDER_TESTDATA) / GetParam().file;
    const fs::path reference =
        fs::temp_directory_path() /
        fmt::format("vantrel_reference_{}_{}.png", ::getpid(), GetParam().file);
    const std::string command = fmt::format("rsvg-convert --zoom {} -o '{}' '{}'", zoom,
                                            reference.string(), fixture.string());
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "rsvg-convert is not available";
    const image::Image theirs = image::load_image(reference);
    fs::remove(reference);

    const testing::LoadedDesign design = testing::load_design(fixture);
    ASSERT_FALSE(design.elements.empty());
    ImageCanvas canvas(theirs.width(), theirs.height());
    const double scale = zoom / scene_units_per_px;
    canvas.concat(geom::Matrix::scaling(scale, scale));
    LaserRender().render(design.elements, canvas, 0, scale);
    const image::Image ours_picture = canvas.picture();

    const Mask ours(ours_picture, [](image::PaletteEntry c) { return c.r < 128; });
    const Mask their(theirs, [](image::PaletteEntry c) { return c.a > 127 && c.r < 128; });
    ASSERT_GT(their.count, 500);
    ASSERT_GT(ours.count, 0);
    const double dx = (their.left + their.right - ours.left - ours.right) / 2.0;
    const double dy = (their.top + their.bottom - ours.top - ours.bottom) / 2.0;
    EXPECT_LE(std::abs(dx), GetParam().max_offset);
    EXPECT_LE(std::abs(dy), GetParam().max_offset);
    EXPECT_NEAR(ours.right - ours.left, their.right - their.left, 0.05 * their.width);
    EXPECT_NEAR(ours.bottom - ours.top, their.bottom - their.top, 0.05 * their.height);
    const int sx = static_cast<int>(std::lround(dx)), sy = static_cast<int>(std::lround(dy));
    long both = 0, either = 0;
    for (int y = 0; y < their.height; ++y)
        for (int x = 0; x < their.width; ++x) {
            const bool a = ours.at(x - sx, y - sy), b = their.at(x, y);
            both += a && b;
            either += a || b;
        }
    const double overlap = static_cast<double>(both) / static_cast<double>(either);
    RecordProperty("overlap", fmt::format("{:.3f}", overlap));
    EXPECT_GE(overlap, GetParam().min_overlap)
        << "offset " << dx << "," << dy << " ink " << ours.count << " vs " << their.count;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ExternalRender,
    ::testing::Values(Fixture{"rect_and_circle.svg", 1, 0.95}, Fixture{"arcs.svg", 1, 0.95},
                      Fixture{"embedded_image.svg", 1, 0.9}, Fixture{"drawing_export.svg", 1, 0.95},
                      // Saved by a free vector editor after turning every object, the text
                      // too, into paths: its own path data, relative commands and arcs.
                      Fixture{"editor_export.svg", 1, 0.95},
                      // The text stands on its line's bottom rather than on the baseline,
                      // so it sits higher by the font's descent; its shapes still agree.
                      Fixture{"text.svg", 30, 0.7}),
    [](const auto& info) {
        std::string name = fs::path(info.param.file).stem().string();
        std::erase(name, '_');
        return name;
    });

} // namespace
} // namespace vantrel::gui
