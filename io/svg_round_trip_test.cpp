// Load, save, load: the same elements (their fill and stroke too), operations and note over
// varied documents, SVG, DXF, PLT and a picture.
#include "io/dxf_loader.h"
#include "io/image_loader.h"
#include "io/plt_loader.h"
#include "io/svg_format.h"
#include "kernel/elements/element_lock.h"
#include "kernel/elements/testing/store_test.h"
#include "kernel/testing/own_temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vantrel::io {
namespace {

using namespace elements;

const std::filesystem::path data = VANTREL_TESTDATA;

void expect_near(double a, double b, const char* what) {
    EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(a))) << what;
}

void expect_same_matrix(const geom::Matrix& a, const geom::Matrix& b) {
    expect_near(a.a, b.a, "a");
    expect_near(a.b, b.b, "b");
    expect_near(a.c, b.c, "c");
    expect_near(a.d, b.d, "d");
    expect_near(a.e, b.e, "e");
    expect_near(a.f, b.f, "f");
}

// No paint at all and the paint "none" draw the same; an SVG file can only say the second.
std::optional<geom::Color> drawn(const std::optional<geom::Color>& paint) {
    return paint ? paint : geom::Color::none();
}

void expect_same(const Element& a, const Element& b) {
    EXPECT_EQ(a.payload.index(), b.payload.index());
    EXPECT_EQ(drawn(a.stroke), drawn(b.stroke));
    EXPECT_EQ(drawn(a.fill), drawn(b.fill));
    ASSERT_EQ(a.stroke_width.has_value(), b.stroke_width.has_value());
    if (a.stroke_width)
        expect_near(*a.stroke_width, *b.stroke_width, "stroke width");
    auto id = [](const Element& e) {
        const std::string* id = e.values.find("id");
        return id ? *id : std::string();
    };
    EXPECT_EQ(id(a), id(b));
    EXPECT_EQ(is_locked(a), is_locked(b));
    EXPECT_TRUE(b.values.contains("vantrel")) << "our own files mark every element";
    expect_same_matrix(a.matrix, b.matrix);
    if (a.path()) {
        const auto& pa = a.path()->segments();
        const auto& pb = b.path()->segments();
        ASSERT_EQ(pa.size(), pb.size());
        // Path data text is not bit-exact for arcs under rotation: 1e-5 scene units is
        // 10 nano-inches.
        const auto ba = a.path()->bbox(), bb = b.path()->bbox();
        EXPECT_NEAR(ba.min_x, bb.min_x, 1e-5);
        EXPECT_NEAR(ba.min_y, bb.min_y, 1e-5);
        EXPECT_NEAR(ba.max_x, bb.max_x, 1e-5);
        EXPECT_NEAR(ba.max_y, bb.max_y, 1e-5);
    } else if (a.text()) {
        const auto &ta = *a.text(), &tb = *b.text();
        EXPECT_EQ(ta.text, tb.text);
        expect_near(ta.x, tb.x, "text x");
        expect_near(ta.y, tb.y, "text y");
        expect_near(ta.font_size, tb.font_size, "font size");
        EXPECT_EQ(ta.font_family, tb.font_family);
        EXPECT_EQ(ta.font_style, tb.font_style);
        EXPECT_EQ(ta.anchor, tb.anchor);
    } else {
        EXPECT_TRUE(a.image()->image->same_pixels(*b.image()->image));
    }
}

// The saved copy goes to a folder of the test's own, removed however the test ends.
class SvgRoundTripTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    const std::filesystem::path folder = vantrel::testing::own_temp_folder("vantrel_round_trip_");
};

struct Store {
    Store() {
        register_elemental(*kernel);
        register_svg_loader(*kernel);
        register_dxf_loader(*kernel);
        register_plt_loader(*kernel);
        register_image_loader(*kernel);
        register_svg_writer(*kernel);
        store = kernel->using_as<Elemental>("module", Elemental::instance_name);
    }
    std::shared_ptr<Device> kernel = std::make_shared<Device>(nullptr, 0, nullptr);
    std::shared_ptr<Elemental> store;
};

TEST_P(SvgRoundTripTest, LoadSaveLoadKeepsEverything) {
    Store first, second;
    ASSERT_TRUE(first.store->load(data / GetParam()));
    // What the raster wizard made is locked, and stays so in the saved file.
    if (auto elements = first.store->elems(); !elements.empty())
        elements.front()->values.set("lock", "True");
    const auto saved = folder / "saved.svg";
    ASSERT_TRUE(first.store->save(saved));
    ASSERT_TRUE(second.store->load(saved));

    const auto a = first.store->elems(), b = second.store->elems();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        expect_same(*a[i], *b[i]);
    }
    EXPECT_EQ(first.store->note(), second.store->note());
    const auto oa = first.store->ops(), ob = second.store->ops();
    ASSERT_EQ(oa.size(), ob.size());
    for (std::size_t i = 0; i < oa.size(); ++i)
        for (const auto& name : oa[i]->attribute_names())
            if (!name.starts_with('_')) {
                EXPECT_EQ(oa[i]->get_attr(name), ob[i]->get_attr(name)) << name;
            }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SvgRoundTripTest,
                         // A drawing's text and a picture hold no fill: they open unfilled.
                         ::testing::Values("own_project.svg", "drawing_export.svg",
                                           "texts_and_groups.svg", "rect.dxf",
                                           "inkscape_rect_100x50mm.dxf", "square_1in.plt",
                                           "mtext_label.dxf", "p72.png"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
} // namespace vantrel::io
