// Reading documents: the program's own file (operations, note, flags not read back), a
// drawing program's export with class styles, switch, use and a hidden group, the pixels per
// inch, and a malformed document that fails naming the file and position.
#include "io/svg_format.h"
#include "kernel/elements/testing/store_test.h"

#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::io {
namespace {

using namespace elements;
using namespace elements::testing;
using ::testing::HasSubstr;

const std::filesystem::path data = VANTREL_TESTDATA;

class SvgLoaderTest : public StoreTest {
protected:
    SvgLoaderTest() { register_svg_loader(*kernel); }
    // Calls the loader directly, bypassing the store. If the outcome is not a LoadResult, the
    // EXPECT records the failure and std::get then throws bad_variant_access.
    LoadResult load(const std::filesystem::path& p, std::optional<double> ppi = std::nullopt) {
        LoadOptions options;
        options.svg_ppi = ppi;
        auto outcome = SvgLoader().load(*kernel, p, options);
        EXPECT_TRUE(std::holds_alternative<LoadResult>(outcome));
        return std::get<LoadResult>(std::move(outcome));
    }
};

TEST_F(SvgLoaderTest, OwnFileGivesOperationsNoteAndElements) {
    auto r = load(data / "own_project.svg");
    ASSERT_TRUE(r.note);
    EXPECT_EQ(*r.note, "Gr\xc3\xb6\xc3\x9f"
                       "e \xe2\x9c\x93");
    ASSERT_TRUE(r.ops);
    ASSERT_EQ(r.ops->size(), 2u);
    const auto& cut = *(*r.ops)[0];
    // The operation colour keeps its alpha of 0x80 as well as its RGB.
    EXPECT_EQ(cut.color, geom::Color::from_rgb(0xff, 0, 0, 0x80));
    EXPECT_EQ(cut.speed, 35.0);
    EXPECT_EQ(cut.power, 750.5);
    EXPECT_EQ(cut.passes, 3);
    EXPECT_TRUE(cut.passes_custom);
    EXPECT_TRUE(cut.dratio_custom);
    EXPECT_FALSE(cut.output);
    // operation_of skips "selected", "emphasized" and "highlighted", so these stay at the new
    // operation's defaults.
    EXPECT_FALSE(cut.deco.selected) << "the store's flags are not read back";
    EXPECT_FALSE(cut.deco.emphasized);
    const auto& engrave = *(*r.ops)[1];
    EXPECT_EQ(engrave.operation, "Engrave");
    EXPECT_EQ(engrave.speed, 20.0) << "a value that does not read keeps the default";
    EXPECT_EQ(engrave.passes, 1);

    // The operations and the note are not elements, so only the two drawn shapes are counted.
    ASSERT_EQ(r.elements.size(), 2u);
    const Element& square = *r.elements[0];
    EXPECT_EQ(square.values.at("id"), "square");
    EXPECT_TRUE(square.values.contains("vantrel"));
    EXPECT_EQ(*square.stroke, red);
    EXPECT_FALSE(square.stroke_width);
    const auto box = square.path()->bbox();
    // 1000 scene units is one inch, at the default of 96 user units per inch.
    EXPECT_NEAR(box.max_x, 1000.0, 1e-9);
    EXPECT_NEAR(box.max_y, 1000.0, 1e-9);
    const Element& curve = *r.elements[1];
    EXPECT_NEAR(*curve.stroke_width, 10.0, 1e-9);
    EXPECT_EQ(curve.fill->alpha(), 128);
    EXPECT_EQ(curve.values.at("speed"), "20");
    ASSERT_TRUE(r.extent);
    EXPECT_NEAR(r.extent->max_y, 1000.0, 1e-9);
    EXPECT_NEAR(r.extent->min_y, 0.0, 1e-9);
}

// At 72 ppi the scale is 1000/72 instead of 1000/96, so the square's edge at 1000 moves out to
// about 1333.33. A ppi of 0 falls back to 96 in ppi_of.
TEST_F(SvgLoaderTest, LowerPixelsPerInchScalesUp) {
    auto r = load(data / "own_project.svg", 72.0);
    EXPECT_NEAR(r.elements[0]->path()->bbox().max_x, 1000.0 * 96 / 72, 1e-6);
    // 0 counts as 96.
    EXPECT_NEAR(load(data / "own_project.svg", 0.0).elements[0]->path()->bbox().max_x, 1000.0,
                1e-9);
}

TEST_F(SvgLoaderTest, DrawingExportHonoursEveryStroke) {
    auto r = load(data / "drawing_export.svg");
    EXPECT_FALSE(r.ops);
    EXPECT_FALSE(r.note);
    std::vector<std::string> strokes;
    int paths = 0, texts = 0, images = 0;
    for (const auto& e : r.elements) {
        paths += e->is_path();
        texts += e->is_text();
        images += e->is_image();
        if (e->is_path())
            strokes.push_back(e->stroke ? e->stroke->to_text() : "absent");
    }
    // The expected count of 5 includes the line drawn through use, while the hidden group
    // contributes nothing.
    EXPECT_EQ(paths, 5) << "rect, circle, polyline, path, the line through use; hidden skipped";
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(strokes,
              (std::vector<std::string>{"#ff0000", "#0000ff", "#ff0000", "#0000ff", "#ff0000"}));
    // A 2 px stroke becomes 2 * 1000/96, about 20.83 scene units.
    EXPECT_NEAR(*r.elements[1]->stroke_width, 2 * 1000.0 / 96, 1e-9);
    EXPECT_EQ(r.elements[5]->text()->text, "Label");
    // The 1 x 1 picture scaled 9.6 user units: 100 scene units.
    auto box = Elemental::bounding_box(*r.elements[6]);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->max_x, 100.0, 1e-9);
}

// A square one inch in from the corner and one inch wide, written in several units: its
// corners land on whole scene units exactly, so the cut toward zero in the output keeps them.
struct WholeUnitRow {
    const char* name;
    double ppi;
    const char* root; // attributes of the root svg
    const char* rect; // attributes of the rect
};

class WholeUnits : public SvgLoaderTest, public ::testing::WithParamInterface<WholeUnitRow> {};

// Positions are compared with ==, not EXPECT_NEAR, because snapping is what keeps them whole. For
// mm_at_96, 25.4 mm is 96 px, and 96 * 1000/96 is 1000 up to a rounding error that snapped()
// removes.
TEST_P(WholeUnits, InchSquareLandsOnWholeSceneUnits) {
    const auto& row = GetParam();
    // One file per row: ctest runs the rows side by side.
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      fmt::format("io_whole_units_{}.svg", row.name);
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" " << row.root << "><rect "
                        << row.rect << " stroke=\"red\"/></svg>";
    auto r = load(file, row.ppi);
    // The file is removed before the ASSERT, so a failing row does not leave its file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(r.elements.size(), 1u);
    std::vector<double> xs, ys;
    // A rect's segment end points all lie on the square's corners, at 1000 or 2000 on each axis.
    for (const auto& s : r.elements[0]->path()->segments()) {
        xs.push_back(geom::end_point(s).x);
        ys.push_back(geom::end_point(s).y);
    }
    for (double v : xs)
        EXPECT_TRUE(v == 1000.0 || v == 2000.0) << fmt::format("x {:.17g}", v);
    for (double v : ys)
        EXPECT_TRUE(v == 1000.0 || v == 2000.0) << fmt::format("y {:.17g}", v);
}

// The generator names each instantiation after its row, which also keeps each row's file name
// distinct.
INSTANTIATE_TEST_SUITE_P(
    SvgLoader, WholeUnits,
    ::testing::Values(
        WholeUnitRow{"px_at_96", 96, "", R"(x="96" y="96" width="96" height="96")"},
        WholeUnitRow{"px_at_72", 72, "", R"(x="72px" y="72px" width="72px" height="72px")"},
        WholeUnitRow{"in_at_96", 96, "", R"(x="1in" y="1in" width="1in" height="1in")"},
        WholeUnitRow{"in_at_72", 72, "", R"(x="1in" y="1in" width="1in" height="1in")"},
        WholeUnitRow{"mm_at_96", 96, "", R"(x="25.4mm" y="25.4mm" width="25.4mm" height="25.4mm")"},
        WholeUnitRow{"mm_at_72", 72, "", R"(x="25.4mm" y="25.4mm" width="25.4mm" height="25.4mm")"},
        WholeUnitRow{"cm_at_96", 96, "", R"(x="2.54cm" y="2.54cm" width="2.54cm" height="2.54cm")"},
        WholeUnitRow{"pt_at_96", 96, "", R"(x="72pt" y="72pt" width="72pt" height="72pt")"},
        WholeUnitRow{"mm_viewbox_at_96", 96,
                     R"(width="210mm" height="297mm" viewBox="0 0 210 297")",
                     R"(x="25.4" y="25.4" width="25.4" height="25.4")"},
        WholeUnitRow{"mm_viewbox_at_72", 72,
                     R"(width="210mm" height="297mm" viewBox="0 0 210 297")",
                     R"(x="25.4" y="25.4" width="25.4" height="25.4")"},
        WholeUnitRow{"in_viewbox_at_96", 96, R"(width="8in" height="8in" viewBox="0 0 8 8")",
                     R"(x="1" y="1" width="1" height="1")"},
        WholeUnitRow{"tenth_mm_viewbox_at_96", 96,
                     R"(width="100mm" height="100mm" viewBox="0 0 1000 1000")",
                     R"(x="254" y="254" width="254" height="254")"}),
    [](const auto& info) { return std::string(info.param.name); });

// A subpath that is a moveto alone strokes nothing: it is dropped before the element is made,
// so its point neither widens the box (which places the plot origin) nor reaches the knife.
TEST_F(SvgLoaderTest, MovetoAloneMakesNoSubpath) {
    struct Row {
        const char* d;
        std::size_t subpaths; // 0: no element at all
        geom::BBox box;       // in the document's millimetres
        geom::Point first;
    };
    // In row one, the lone M10 10 is dropped and the relative m40 0 starts at (50,10). In row two,
    // the trailing m0 0 is dropped. In row three, M1 1 is dropped and M2 2 begins the subpath. In
    // row four, nothing is left, so no element is made.
    const Row rows[] = {
        {"M10 10 m40 0 h40 v40 h-40 z", 1, {50, 10, 90, 50}, {50, 10}},
        {"M0 0 h10 v10 z m0 0", 1, {0, 0, 10, 10}, {0, 0}},
        {"M1 1 M2 2 L3 3", 1, {2, 2, 3, 3}, {2, 2}},
        {"M5 5", 0, {}, {}},
    };
    // The viewBox maps one user unit to one millimetre, and a millimetre is 1000/25.4, about 39.37
    // scene units.
    const double mils_per_doc_mm = 1000.0 / 25.4;
    // One file is shared by all rows, and each ofstream truncates it before writing.
    const auto file = std::filesystem::path(::testing::TempDir()) / "io_moveto_alone.svg";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.d);
        std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" )"
                            << R"(height="60mm" viewBox="0 0 100 60"><path d=")" << row.d
                            << R"(" fill="none" stroke="black"/></svg>)";
        auto r = load(file);
        if (row.subpaths == 0) {
            EXPECT_TRUE(r.elements.empty());
            continue;
        }
        ASSERT_EQ(r.elements.size(), 1u);
        const geom::Path& path = *r.elements[0]->path();
        EXPECT_EQ(path.subpath_ranges().size(), row.subpaths);
        const geom::BBox box = path.bbox();
        EXPECT_NEAR(box.min_x / mils_per_doc_mm, row.box.min_x, 1e-6);
        EXPECT_NEAR(box.min_y / mils_per_doc_mm, row.box.min_y, 1e-6);
        EXPECT_NEAR(box.max_x / mils_per_doc_mm, row.box.max_x, 1e-6);
        EXPECT_NEAR(box.max_y / mils_per_doc_mm, row.box.max_y, 1e-6);
        EXPECT_NEAR(path.first_point()->x / mils_per_doc_mm, row.first.x, 1e-6);
        EXPECT_NEAR(path.first_point()->y / mils_per_doc_mm, row.first.y, 1e-6);
    }
    std::filesystem::remove(file);
}

TEST_F(SvgLoaderTest, MalformedDocumentFailsWithPositionAndStoreUnchanged) {
    store->add_elem(square(0, 0, 5));
    store->set_note(std::string("kept"));
    try {
        // The read error must reach the caller as a FileError whose text names the file and a
        // line.
        store->load(data / "malformed.svg");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_THAT(error.what(), HasSubstr("malformed.svg"));
        EXPECT_THAT(error.what(), HasSubstr("line "));
    }
    // The element and the note added before the failed load are both still there.
    EXPECT_EQ(store->count_elems(), 1u);
    EXPECT_EQ(store->note(), "kept");
}

// Fractions climb from 0 to 1 over a drawing with many elements; a cancel half-way leaves the
// store as it was.
TEST_F(SvgLoaderTest, ProgressClimbsAndCancelLeavesTheStore) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "vantrel-many.svg";
    {
        std::ofstream out(file);
        out << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
        // With 400 nodes, the element loop reports at every fourth index (400/100), which gives
        // well over 10 fractions.
        for (int i = 0; i < 400; ++i)
            out << "<path d='M" << i << ",0 L" << i << ",10' stroke='red'/>";
        out << "</svg>";
    }
    std::vector<double> heard;
    LoadOptions options;
    options.progress = [&](double fraction) { heard.push_back(fraction); };
    ASSERT_TRUE(store->load(file, options));
    ASSERT_GT(heard.size(), 10u);
    EXPECT_EQ(heard.front(), 0.0);
    EXPECT_EQ(heard.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));

    const auto before = store->element_slots();
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    // In the element loop, index 164 reports 0.5 + 0.5 * 164/400 = 0.71 and sets the flag. Index
    // 168 then polls and throws Cancelled.
    options.progress = [&](double fraction) { cancel = fraction > 0.7; };
    EXPECT_THROW(store->load(file, options), Cancelled);
    // The cancelled load must leave the store's element slots exactly as they were.
    EXPECT_EQ(store->element_slots(), before);
    std::filesystem::remove(file);
}

TEST_F(SvgLoaderTest, MissingAndEmptyFiles) {
    // A path that does not exist gives FileNotFound, which the store turns into a false result
    // rather than an exception.
    EXPECT_FALSE(store->load(data / "no_such_file.svg"));
    const auto empty = std::filesystem::path(::testing::TempDir()) / "io_empty.svg";
    std::ofstream(empty) << R"(<svg xmlns="http://www.w3.org/2000/svg"><text> </text></svg>)";
    auto r = load(empty);
    EXPECT_TRUE(r.elements.empty());
    // With no elements, y_extent gives no extent, so the load moves no plot origin.
    EXPECT_FALSE(r.extent) << "nothing drawable moves no plot origin";
    std::filesystem::remove(empty);
}

} // namespace
} // namespace vantrel::io
