// The raster of a loaded drawing against an independent SVG renderer's picture of the same
// file, compared as black-and-white masks.
#include "gui/render/laser_render.h"
#include "gui/render/testing/loaded_design.h"
#include "platform/image/codec.h"

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel::gui {
namespace {

namespace fs = std::filesystem;

TEST(ExternalRender, MaskAgreesWithAnIndependentRenderer) {
    const fs::path fixture = fs::path(VANTREL_TESTDATA) / "rect_and_circle.svg";
    const fs::path reference =
        fs::temp_directory_path() / fmt::format("vantrel_render_reference_{}.png", ::getpid());
    // 1000 scene units an inch over 96 pixels an inch: one picture pixel per scene unit.
    const std::string command = fmt::format("rsvg-convert --zoom 10.416667 -o '{}' '{}'",
                                            reference.string(), fixture.string());
    // A failing command skips the test instead of failing it.
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "rsvg-convert is not available";

    const testing::LoadedDesign loaded = testing::load_design(fixture);
    const std::vector<elements::ElementPtr>& design = loaded.elements;
    ASSERT_FALSE(design.empty());
    // The box covers every element that has a transformed box; the others add nothing to it.
    geom::BBox box;
    for (const auto& e : design)
        if (auto b = e->transformed_bbox())
            box.include(*b);
    auto ours = LaserRender::make_raster(design, box, 1);
    ASSERT_TRUE(ours);
    const image::Image theirs = image::load_image(reference);
    fs::remove(reference);
    // Only the area both pictures cover is compared, since their sizes may differ.
    const int w = std::min(ours->width(), theirs.width());
    const int h = std::min(ours->height(), theirs.height());
    ASSERT_GT(w, 1000);
    ASSERT_GT(h, 1000);
    long agree = 0, black = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel of theirs counts as black only when it is also opaque, so a transparent
            // background reads as white.
            const bool a = ours->color_at(x, y).r < 128;
            const auto t = theirs.color_at(x, y);
            const bool b = t.a > 127 && t.r < 128;
            agree += a == b;
            black += a;
        }
    // Requiring over a tenth of the pixels to be black keeps two blank pictures from passing as
    // agreeing.
    EXPECT_GT(black, 0.1 * w * h);
    EXPECT_GE(static_cast<double>(agree) / (static_cast<double>(w) * h), 0.98);
}

} // namespace
} // namespace vantrel::gui
