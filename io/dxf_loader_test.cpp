// DXF drawings: files written by other programs measured against an independent reader, the
// entity rules, colours, units, placement, fitting, joining, blocks that insert themselves,
// and files that are not readable DXF.
#include "io/dxf_loader.h"
#include "io/loader_support.h"
#include "io/plt_loader.h"
#include "io/testing/loader_test.h"
#include "kernel/base/repeated_lines.h"
#include "platform/geom/scene_units.h"

#include <algorithm>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::io {
namespace {

using ::testing::HasSubstr;

// Test files are read from the directory that the VANTREL_TESTDATA build definition names, so the
// written-file tests depend on that directory holding the DXF fixtures.
const std::filesystem::path data = VANTREL_TESTDATA;
// The bed's height in scene units; every y expectation is written as bed_height minus the
// drawing's y in scene units, because the loader turns y downward with its origin at the bed's
// lower left corner.
constexpr double bed_height = 210 * geom::SCENE_UNITS_PER_MM;
// The bed's width, used only where dxf_center is on and a drawing too wide for the bed must be
// scaled to exactly this width.
constexpr double bed_width = 310 * geom::SCENE_UNITS_PER_MM;

// DXF text from group pairs: a header, optional blocks and the entities.
std::string groups(std::initializer_list<std::pair<int, std::string>> pairs) {
    // Each pair becomes two lines, the code and then its value, in the given order, so the output
    // reads as ASCII DXF group pairs.
    std::string out;
    for (const auto& [code, value] : pairs)
        out += fmt::format("{}\n{}\n", code, value);
    return out;
}

// Builds a complete file in the order HEADER, TABLES with one LAYER table, BLOCKS, ENTITIES and
// EOF; empty arguments still emit their sections, so every test file has an ENTITIES section and
// ends with EOF.
std::string drawing(const std::string& entities, const std::string& header = "",
                    const std::string& blocks = "", const std::string& layers = "") {
    // Each caller-supplied part goes between the opening and closing groups of its own section, so
    // tests pass bare groups without any SECTION or ENDSEC markers.
    return groups({{0, "SECTION"}, {2, "HEADER"}}) + header +
           groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}}) +
           layers + groups({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) +
           blocks + groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + entities +
           groups({{0, "ENDSEC"}, {0, "EOF"}});
}

std::string units(int code) {
    // The $INSUNITS header variable with its value in group 70; the unit tests pass it as the
    // header argument of drawing.
    return groups({{9, "$INSUNITS"}, {70, std::to_string(code)}});
}

std::string line(double x1, double y1, double x2, double y2, int color = 7) {
    // Layer "0" with colour 7 unless another is given; fmt's "{}" writes each coordinate in its
    // shortest form, so whole numbers appear without a decimal point.
    return groups({{0, "LINE"}, {8, "0"}, {62, std::to_string(color)},
                   {10, fmt::format("{}", x1)}, {20, fmt::format("{}", y1)},
                   {11, fmt::format("{}", x2)}, {21, fmt::format("{}", y2)}});
}

std::string insert(const std::string& block, double x = 0, double y = 0) {
    // Writes only the block name and the insertion point, so the loader's defaults apply for scale
    // and rotation.
    return groups({{0, "INSERT"}, {8, "0"}, {2, block}, {10, fmt::format("{}", x)},
                   {20, fmt::format("{}", y)}});
}

std::string block(const std::string& name, const std::string& entities) {
    // Base point (0,0) and flags 0, so inserted contents are offset only by the INSERT's own
    // point.
    return groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, "0"}, {20, "0"}}) +
           entities + groups({{0, "ENDBLK"}});
}

bool closed(const elements::Element& e) {
    const auto* p = e.path();
    // True only for a path that exists, is not empty and ends in a Close segment; a text element
    // or an open joined chain gives false.
    return p && !p->empty() && std::holds_alternative<geom::Close>(p->segments().back());
}

class DxfLoaderTest : public testing::LoaderTest {
protected:
    // dxf_center is switched off for every test, so coordinates come through unmoved and unscaled;
    // the fitting test switches it back on with set_attr.
    DxfLoaderTest() { kernel->setting(ValueType::Bool, "dxf_center", Value(false)); }
    elements::LoadResult load_text(const std::string& text) {
        // Writes the text to a file named t.dxf through the fixture and loads it with a fresh
        // DxfLoader.
        return load(DxfLoader(), file("t.dxf", text));
    }
    static geom::BBox box(const elements::LoadResult& r) {
        // A result with no elements yields a default BBox instead of failing, so the tests that
        // expect geometry check the element count first.
        return elements::Elemental::bounding_box(r.elements).value_or(geom::BBox());
    }
};

// Files written by other programs. Extents as ezdxf measures them (make_dxf_fixtures.py
// prints them; the drawing program's export was measured the same way), in drawing units.
struct Written {
    // Test name suffix, used as the parameter's name in the generated test names.
    const char* name;
    const char* file;
    // Extents in drawing units, here millimetres; y is flipped when compared.
    double min_x, max_x, min_y, max_y;
    // Expected number of top-level elements after lines that meet have been joined.
    std::size_t elements;
};

class DxfWritten : public DxfLoaderTest, public ::testing::WithParamInterface<Written> {};

TEST_P(DxfWritten, ExtentsMatchAnIndependentReader) {
    const Written& w = GetParam();
    auto r = load(DxfLoader(), data / w.file);
    EXPECT_EQ(r.elements.size(), w.elements);
    const auto b = box(r);
    // Scene units per millimetre (1000 per inch); for example 10 mm × 1000/25.4 = 393.701, the
    // length the unit tests expect.
    const double s = 1000 / 25.4; // all are in millimetres ($INSUNITS 4)
    // A tolerance of 0.1 % of the larger span, so curves that are approximated do not fail on
    // small differences.
    const double tolerance = 0.001 * std::max(w.max_x - w.min_x, w.max_y - w.min_y) * s;
    EXPECT_NEAR(b.min_x, w.min_x * s, tolerance);
    EXPECT_NEAR(b.max_x, w.max_x * s, tolerance);
    // Because of the y flip, the scene's smallest y comes from the drawing's largest y: min_y =
    // bed_height − max_y × s.
    EXPECT_NEAR(b.min_y, bed_height - w.max_y * s, tolerance);
    EXPECT_NEAR(b.max_y, bed_height - w.min_y * s, tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DxfWritten,
    ::testing::Values(
        // lines joined, circle, arc, mirrored arc, closed polyline, block of 3 lines joined
        // into one, solid
        Written{"EzdxfR12", "ezdxf_r12.dxf", -95, 140, 0, 80, 7},
        // the same with bulges, a spline, a true-colour line, a hatch and a text
        Written{"EzdxfR2000", "ezdxf_r2000.dxf", -95, 190, 0, 110, 11},
        Written{"DrawingProgramRectangle", "inkscape_rect_100x50mm.dxf", 20, 120, 30, 80, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A 100 × 50 mm rectangle: 100 × 39.3701 ≈ 3937 and 50 × 39.3701 ≈ 1968.5 scene units, as a single
// closed path.
TEST_F(DxfLoaderTest, DrawingProgramRectangleIsOneClosedPath) {
    auto r = load(DxfLoader(), data / "inkscape_rect_100x50mm.dxf");
    ASSERT_EQ(r.elements.size(), 1u);
    EXPECT_TRUE(closed(*r.elements[0]));
    EXPECT_NEAR(box(r).width(), 3937, 1);
    EXPECT_NEAR(box(r).height(), 1968.5, 1);
}

TEST_F(DxfLoaderTest, RectangleOfLinesOnRedLayerIsOneRedClosedPath) {
    auto r = load(DxfLoader(), data / "rect.dxf");
    ASSERT_EQ(r.elements.size(), 1u);
    const auto& e = *r.elements[0];
    EXPECT_TRUE(closed(e));
    // The stroke takes the red layer's colour, with width 5 and a non-scaling stroke, so the shown
    // line width does not change with zoom.
    EXPECT_EQ(*e.stroke, elements::testing::red);
    EXPECT_EQ(*e.stroke_width, 5.0);
    EXPECT_EQ(e.values.at("vector-effect"), "non-scaling-stroke");
}

struct UnitCase {
    const char* name;
    std::string header;
    double length;
};

class DxfUnits : public DxfLoaderTest, public ::testing::WithParamInterface<UnitCase> {};

// A 10-unit line measured against each $INSUNITS code: unset and 0 both give 393.701, the same as
// millimetres; inches give 10 × 1000; centimetres give 100 mm.
TEST_P(DxfUnits, TenUnitLine) {
    auto r = load_text(drawing(line(0, 0, 10, 0), GetParam().header));
    ASSERT_EQ(r.elements.size(), 1u);
    EXPECT_NEAR(box(r).width(), GetParam().length, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Codes, DxfUnits,
                         ::testing::Values(UnitCase{"Unset", "", 393.701},
                                           UnitCase{"Zero", units(0), 393.701},
                                           UnitCase{"Millimetres", units(4), 10000 / 25.4},
                                           UnitCase{"Inches", units(1), 10000},
                                           UnitCase{"Centimetres", units(5), 100000 / 25.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DxfLoaderTest, ArcIsCounterClockwiseInTheDrawing) {
    // A quarter from 0 to 90 degrees around the origin, 10 mm: the upper right quarter, so
    // after the y flip it lies just above the bed's bottom edge.
    auto r = load_text(drawing(groups({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "10"},
                                       {50, "0"}, {51, "90"}})));
    // Radius 10 mm is 393.701 scene units; the quarter from 0° to 90° spans drawing x 0..10 and y
    // 0..10, which maps to scene y from bed_height − 393.701 up to bed_height.
    ASSERT_EQ(r.elements.size(), 1u);
    const auto b = box(r);
    EXPECT_NEAR(b.min_x, 0, 1e-6);
    EXPECT_NEAR(b.max_x, 393.701, 1e-6);
    EXPECT_NEAR(b.min_y, bed_height - 393.701, 1e-6);
    EXPECT_NEAR(b.max_y, bed_height, 1e-6);
    // An end below the start gets a full turn: 270 to 0 is the lower right quarter.
    auto lower = load_text(drawing(groups({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"},
                                           {40, "10"}, {50, "270"}, {51, "0"}})));
    // 270° to 0° becomes 270° to 360°, so the drawing's y runs from −10 to 0 and the scene's
    // largest y lies 393.701 past the bed's bottom edge.
    EXPECT_NEAR(box(lower).max_y, bed_height + 393.701, 1e-6);
}

TEST_F(DxfLoaderTest, BulgeBowsToTheLeftOfTravel) {
    // From (0,0) to (10,0) with bulge 1: a half circle below the chord (counter-clockwise).
    auto r = load_text(drawing(groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"},
                                       {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}})));
    // Bulge 1 is a half circle on the 10 mm chord with radius 5 mm; in the scene it lies between
    // bed_height and bed_height + 5 mm.
    ASSERT_EQ(r.elements.size(), 1u);
    const auto b = box(r);
    EXPECT_NEAR(b.max_y, bed_height + 5 * geom::SCENE_UNITS_PER_MM, 1e-6)
        << "below the chord in the drawing";
    EXPECT_NEAR(b.min_y, bed_height, 1e-6);
}

TEST_F(DxfLoaderTest, ColoursByEntityLayerAndTrueColour) {
    // Layer colour −5 marks the layer as off, yet entities on it that are BYLAYER (256) are still
    // drawn in colour 5, which is blue.
    const std::string layers =
        groups({{0, "LAYER"}, {2, "BLUE"}, {70, "0"}, {62, "-5"}, {6, "CONTINUOUS"}});
    const std::string entities =
        groups({{0, "CIRCLE"}, {8, "BLUE"}, {62, "256"}, {10, "0"}, {20, "0"}, {40, "1"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {62, "7"}, {10, "5"}, {20, "0"}, {40, "1"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {62, "3"}, {10, "10"}, {20, "0"}, {40, "1"}}) +
        groups({{0, "CIRCLE"}, {8, "0"}, {62, "1"}, {420, "1193046"}, {10, "15"}, {20, "0"},
                {40, "1"}});
    auto r = load_text(drawing(entities, "", "", layers));
    ASSERT_EQ(r.elements.size(), 4u);
    // Expected colours in order: blue from the layer, black for index 7, green for index 3, and
    // the true colour from group 420 taking precedence over index 1.
    EXPECT_EQ(*r.elements[0]->stroke, geom::Color::from_rgb(0, 0, 255)) << "layer off: |colour|";
    EXPECT_EQ(*r.elements[1]->stroke, geom::Color::from_rgb(0, 0, 0));
    EXPECT_EQ(*r.elements[2]->stroke, geom::Color::from_rgb(0, 255, 0));
    EXPECT_EQ(*r.elements[3]->stroke, geom::Color::from_rgb(0x12, 0x34, 0x56));
    EXPECT_TRUE(closed(*r.elements[0])) << "circles are closed";
}

TEST_F(DxfLoaderTest, LinesJoinInEitherOrderAndCirclesAreNeverJoined) {
    // The third line is drawn backwards and the second comes last, so both joining rules run.
    auto r = load_text(drawing(line(0, 0, 10, 0) + line(0, 10, 10, 10) + line(0, 0, 0, 10) +
                               groups({{0, "CIRCLE"}, {8, "0"}, {10, "10"}, {20, "0"},
                                       {40, "0"}}) +
                               line(10, 10, 10, 0)));
    // The four lines meet end to end in an order that needs both joining rules, and the
    // zero-radius circle adds no extent.
    ASSERT_EQ(r.elements.size(), 2u) << "a circle of radius 0 draws nothing";
    EXPECT_FALSE(closed(*r.elements[0]));
    // The first element is not closed, so joining alone adds no Close; its width is the 10 mm of
    // the lines.
    EXPECT_NEAR(box(r).width(), 393.701, 1e-6);
}

// A line that starts or ends on a circle's 0 degree point stays a line of its own, in either
// direction and in either order: the circle keeps its close (and so its closing overcut).
TEST_F(DxfLoaderTest, ClosedOutlinesAreNeverJoinedTo) {
    // Centre (50,50) and radius 10, so the 0° point is (60,50), where each test line starts or
    // ends.
    const std::string circle =
        groups({{0, "CIRCLE"}, {8, "0"}, {10, "50"}, {20, "50"}, {40, "10"}});
    for (const std::string& entities :
         {circle + line(80, 50, 60, 50), circle + line(60, 50, 80, 50),
          line(80, 50, 60, 50) + circle}) {
        auto r = load_text(drawing(entities));
        ASSERT_EQ(r.elements.size(), 2u);
        // The circle is found by its 20 mm height (≈787 scene units); the line has no height, so a
        // threshold of 700 separates the two.
        const auto round = std::find_if(r.elements.begin(), r.elements.end(), [](const auto& e) {
            return e->path()->bbox().height() > 700;
        });
        ASSERT_NE(round, r.elements.end());
        EXPECT_TRUE(closed(**round));
    }
}

// A SPLINE of fit points only, with its start tangent (12/22) pointing straight up: a curve
// through the points that leaves the first one upwards (y is flipped on the way into the
// scene), not lines between them.
TEST_F(DxfLoaderTest, FitPointSplineIsACurveAlongItsTangent) {
    // Flags 8 with degree 3, no knots, no control points and three fit points; the start tangent
    // (0,1) is given in groups 12/22/32.
    auto r = load_text(drawing(groups({{0, "SPLINE"},
                                       {8, "0"},
                                       {70, "8"},
                                       {71, "3"},
                                       {72, "0"},
                                       {73, "0"},
                                       {74, "3"},
                                       {12, "0"},
                                       {22, "1"},
                                       {32, "0"},
                                       {11, "0"},
                                       {21, "0"},
                                       {31, "0"},
                                       {11, "10"},
                                       {21, "10"},
                                       {31, "0"},
                                       {11, "20"},
                                       {21, "0"},
                                       {31, "0"}})));
    ASSERT_EQ(r.elements.size(), 1u);
    const auto& p = *r.elements[0]->path();
    // Three segments: the start, then one cubic for each span between fit points.
    ASSERT_EQ(p.size(), 3u);
    const auto& first = std::get<geom::CubicBezier>(p[1]);
    EXPECT_NEAR(first.control1.x, first.start.x, 1e-9);
    // Up in the drawing is a smaller y in the scene, so a tangent that points up puts control1
    // above start in the scene, at the same x.
    EXPECT_LT(first.control1.y, first.start.y);
    EXPECT_NEAR(std::get<geom::CubicBezier>(p[2]).end.x, 20 * geom::SCENE_UNITS_PER_MM, 1e-9);
}

TEST_F(DxfLoaderTest, SolidOutlineIsNoBowTie) {
    // SOLID corners come in the order 1, 2, 3, 4 with 3 and 4 swapped against the outline; here
    // they are (0,0), (10,0), (0,10) and (10,10).
    auto r = load_text(drawing(groups({{0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"},
                                       {21, "0"}, {12, "0"}, {22, "10"}, {13, "10"},
                                       {23, "10"}})));
    ASSERT_EQ(r.elements.size(), 1u);
    const auto& p = *r.elements[0]->path();
    // The start, three edges and a Close; the outline visits the fourth corner (10,10) before the
    // third (0,10), so it does not cross itself.
    ASSERT_EQ(p.size(), 5u);
    const double s = geom::SCENE_UNITS_PER_MM;
    EXPECT_EQ(geom::end_point(p[2]), (geom::Point{10 * s, bed_height - 10 * s}));
    EXPECT_EQ(geom::end_point(p[3]), (geom::Point{0, bed_height - 10 * s}));
    // A SOLID is filled as well as outlined.
    EXPECT_EQ(*r.elements[0]->fill, geom::Color::from_rgb(0, 0, 0));
}

// Counts are optional: an entity that gives none is drawn from its own items, never from
// what the entity before it left (a polyline drawn with the corners of the one before).
TEST_F(DxfLoaderTest, EntitiesWithoutCountsTakeNothingFromTheOneBefore) {
    // Points along y = 0 as 10/20 groups, and the knots of a uniform cubic over four of them.
    const auto points = [](int first_x) {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += groups({{10, std::to_string(first_x + 10 * i)}, {20, "0"}});
        return out;
    };
    // A clamped uniform cubic knot vector of 8 knots, matching 4 control points of degree 3.
    std::string knots;
    for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"})
        knots += groups({{40, k}});
    const std::string counted_polyline =
        groups({{0, "LWPOLYLINE"}, {8, "0"}, {90, "4"}, {70, "0"}}) + points(0);
    // A polyline with no 90 count; it must take its two vertices (50..60) and not the four left by
    // the polyline before it.
    const std::string polyline = groups({{0, "LWPOLYLINE"}, {8, "0"}, {70, "0"}}) +
                                 groups({{10, "50"}, {20, "50"}, {10, "60"}, {20, "50"}});
    const std::string spline = groups({{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}});
    // Knot, control point and fit point counts for the first spline only; the second spline gives
    // none and must still use its own knots and points.
    const std::string counts = groups({{72, "8"}, {73, "4"}, {74, "0"}});
    auto r = load_text(drawing(counted_polyline + polyline + spline + counts + knots + points(100) +
                               spline + knots + points(200)));
    ASSERT_EQ(r.elements.size(), 4u);
    const double s = geom::SCENE_UNITS_PER_MM;
    // Expected x ranges in millimetres; collinear control points put each spline's extent from the
    // first point to the last, for example 100..130.
    const std::pair<double, double> expected[] = {{0, 30}, {50, 60}, {100, 130}, {200, 230}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto b = r.elements[i]->path()->bbox();
        EXPECT_NEAR(b.min_x, expected[i].first * s, 1e-6) << i;
        EXPECT_NEAR(b.max_x, expected[i].second * s, 1e-6) << i;
    }
}

TEST_F(DxfLoaderTest, InsertPlacesTheBlockScaledAndRotated) {
    const std::string blocks = block("SQ", line(0, 0, 1, 0) + line(1, 0, 1, 1));
    // Scale 10 in x and y with a 90° rotation at (100,50): block (1,0) goes to (100,60) and (1,1)
    // to (90,60).
    auto r = load_text(drawing(groups({{0, "INSERT"}, {8, "0"}, {2, "SQ"}, {10, "100"},
                                       {20, "50"}, {41, "10"}, {42, "10"}, {50, "90"}}),
                               "", blocks));
    // The two block lines meet at (1,0), so after being placed they join into one element.
    ASSERT_EQ(r.elements.size(), 1u);
    // Rotated by 90 degrees: x runs up from 100 to 90 and y from 50 to 60.
    const auto b = box(r);
    EXPECT_NEAR(b.min_x, 90 * geom::SCENE_UNITS_PER_MM, 1e-6);
    EXPECT_NEAR(b.max_x, 100 * geom::SCENE_UNITS_PER_MM, 1e-6);
    EXPECT_NEAR(b.min_y, bed_height - 60 * geom::SCENE_UNITS_PER_MM, 1e-6);
}

TEST_F(DxfLoaderTest, BlocksThatInsertThemselvesAreSkippedWithALine) {
    // A inserts B and B inserts A, a cycle of two; SELF inserts itself directly. Each of A's and
    // B's lines is drawn once before the cycle is cut.
    const std::string blocks = block("A", line(0, 0, 1, 0) + insert("B")) +
                               block("B", line(0, 5, 1, 5) + insert("A")) +
                               block("SELF", insert("SELF"));
    auto r = load_text(drawing(insert("A") + insert("SELF"), "", blocks));
    EXPECT_EQ(r.elements.size(), 2u);
    // Lines go to the channel of the fixture's options; one line is expected per block that
    // inserts itself, named in the order they are met.
    ASSERT_EQ(lines.lines().size(), 2u);
    EXPECT_THAT(lines.lines()[0], HasSubstr("block \"A\" inserts itself"));
    EXPECT_THAT(lines.lines()[1], HasSubstr("block \"SELF\" inserts itself"));
}

TEST_F(DxfLoaderTest, DeepChainsStopAtSixteen) {
    std::string blocks;
    // A chain of blocks B0..B19, each drawing a line at its own y and inserting the next one; no
    // block B20 exists.
    for (int i = 0; i < 20; ++i)
        blocks += block(fmt::format("B{}", i), line(0, i, 1, i) + insert(fmt::format("B{}", i + 1)));
    auto r = load_text(drawing(insert("B0"), "", blocks));
    // Sixteen levels of lines are drawn, and the lines at different y do not join, so the count
    // equals the depth limit.
    EXPECT_EQ(r.elements.size(), 16u);
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_THAT(lines.lines()[0], HasSubstr("more than 16 deep"));
}

// Each level inserts the next twice: 2^17 copies reach the depth limit, each once warned,
// from a file of a few kilobytes.
TEST_F(DxfLoaderTest, AFanOutPastTheDepthLimitWarnsAFewLinesAndACount) {
    std::string blocks;
    // Each level inserts the next twice, so the number of copies doubles at every level and only
    // the last block, F17, draws anything.
    for (int i = 0; i < 17; ++i)
        blocks += block(fmt::format("F{}", i),
                        insert(fmt::format("F{}", i + 1)) + insert(fmt::format("F{}", i + 1)));
    blocks += block("F17", line(0, 0, 1, 0));
    auto r = load_text(drawing(insert("F0"), "", blocks));
    const auto& said = lines.lines();
    // Repeated warnings of one kind are folded: shown_per_kind lines, followed by one summary line
    // with the remaining count.
    ASSERT_EQ(said.size(), RepeatedLines::shown_per_kind + 1);
    for (std::size_t i = 0; i + 1 < said.size(); ++i)
        EXPECT_THAT(said[i], HasSubstr("is inserted more than 16 deep; skipped"));
    EXPECT_THAT(said.back(), HasSubstr("inserts more than 16 deep \u2026 and 65,531 more"));
}

TEST_F(DxfLoaderTest, MTextBecomesPlainTextAtTrueSize) {
    // The group and font code, \P and \~ are all in one string, with height 5 set by group 40 at
    // the insertion point (10,20).
    auto r = load_text(drawing(groups({{0, "MTEXT"}, {8, "0"}, {10, "10"}, {20, "20"},
                                       {40, "5"}, {1, "{\\fArial|b0;Hello}\\Pworld\\~!"}})));
    ASSERT_EQ(r.elements.size(), 1u);
    const auto* t = r.elements[0]->text();
    ASSERT_TRUE(t);
    // The group braces and the font code are dropped, \P becomes a newline and \~ becomes a space.
    EXPECT_EQ(t->text, "Hello\nworld !");
    EXPECT_NEAR(t->x, 10 * geom::SCENE_UNITS_PER_MM, 1e-6);
    EXPECT_NEAR(t->y, bed_height - 20 * geom::SCENE_UNITS_PER_MM, 1e-6);
    EXPECT_NEAR(t->font_size, 5 * geom::SCENE_UNITS_PER_MM, 1e-6);
    // The text is placed by its own x, y and font size, not by a transform.
    EXPECT_TRUE(r.elements[0]->matrix.is_identity());
}

TEST_F(DxfLoaderTest, EmptyDrawingHasNoExtent) {
    // A drawing with an ENTITIES section but no entities loads with no elements and leaves extent
    // unset rather than an empty box.
    auto r = load_text(drawing(""));
    EXPECT_TRUE(r.elements.empty());
    EXPECT_FALSE(r.extent);
}

TEST_F(DxfLoaderTest, ExtentRoundsMinimumUp) {
    auto r = load_text(drawing(line(0, 0.001, 10, 0.001)));
    ASSERT_TRUE(r.extent);
    // y = 0.001 mm maps to 8267.7165 − 0.0394 ≈ 8267.677 scene units, and the extent's min_y is
    // rounded up to 8268.
    EXPECT_EQ(r.extent->min_y, std::ceil(bed_height - 0.001 * geom::SCENE_UNITS_PER_MM));
}

TEST_F(DxfLoaderTest, TooBigIsFittedAndCentredOutsideIsCentred) {
    // Turns fitting and centring on for this test only; the fixture switched it off.
    kernel->set_attr("dxf_center", Value(true));
    // 500 x 100 mm: scaled by 310/500 to the bed's width and centred vertically.
    auto big = load_text(drawing(line(0, 0, 500, 0) + line(500, 0, 500, 100)));
    auto b = box(big);
    EXPECT_NEAR(b.width(), bed_width, 1e-6);
    // The joined 500 × 100 mm outline is scaled by 310/500 = 0.62, giving a width of bed_width and
    // a height of 62 mm.
    EXPECT_NEAR(b.height(), 100 * geom::SCENE_UNITS_PER_MM * 310 / 500, 1e-6);
    EXPECT_NEAR(b.center().y, bed_height / 2, 1e-6);
    // Small, at negative coordinates: moved, unscaled, to the bed's centre.
    auto small = load_text(drawing(line(-50, -20, -40, -20)));
    b = box(small);
    EXPECT_NEAR(b.width(), 10 * geom::SCENE_UNITS_PER_MM, 1e-6);
    EXPECT_NEAR(b.center().x, bed_width / 2, 1e-6);
    EXPECT_NEAR(b.center().y, bed_height / 2, 1e-6);
}

// Counts the library allocates from, each followed by two items: a count the file cannot
// hold, a negative one, and one smaller than the items that follow are refused before the
// library reads them, naming the file and the count's line.
struct CountCase {
    // Entity type, the group code that holds the count, and the group code of the items that
    // follow it.
    const char* entity;
    int count_code, item_code;
    // The count as written; "0" stands for a count smaller than the two items that follow.
    const char* count;
};

class DxfCounts : public DxfLoaderTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DxfCounts, PastWhatTheFileHoldsAreRefused) {
    const CountCase& c = GetParam();
    // After the count come two items, each an item_code group followed by an item_code + 10 group,
    // with values 0 and then 1.
    const std::string entity = groups({{0, c.entity},
                                       {8, "0"},
                                       {c.count_code, c.count},
                                       {c.item_code, "0"},
                                       {c.item_code + 10, "0"},
                                       {c.item_code, "1"},
                                       {c.item_code + 10, "1"}});
    const std::string text = drawing(entity);
    // The count's value line: the lines before the entity, then 0, type, 8, layer, code.
    const std::size_t line =
        6 +
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + text.find(entity), '\n'));
    // A zero count is reported as being smaller than the items that follow it; every other count
    // is reported with its entity type and value, both naming the line.
    const std::string says =
        std::string_view(c.count) == "0"
            ? fmt::format("than its count 0 (group {}, line {})", c.count_code, line)
            : fmt::format("line {}: {} count {}", line, c.entity, c.count);
    // Expects a FileError containing the given text, with the store left as it was.
    expect_refused(std::make_shared<DxfLoader>(), "counts.dxf", text, says);
}

std::vector<CountCase> count_cases() {
    std::vector<CountCase> out;
    // Each counted group is paired with every count value, from zero and negative up to values far
    // larger than the few items this file holds.
    for (const CountCase& c : {CountCase{"LWPOLYLINE", 90, 10, ""}, CountCase{"SPLINE", 72, 40, ""},
                               CountCase{"SPLINE", 73, 10, ""}, CountCase{"SPLINE", 74, 11, ""}})
        for (const char* count :
             {"0", "-1", "536870913", "1073741825", "2147483647", "100000000", "1000000000"})
            out.push_back({c.entity, c.count_code, c.item_code, count});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Groups, DxfCounts, ::testing::ValuesIn(count_cases()),
                         [](const auto& info) {
                             std::string count = info.param.count;
                             // The '-' is replaced because parameter names in gtest may hold only
                             // letters, digits and underscores.
                             std::replace(count.begin(), count.end(), '-', 'm');
                             return fmt::format("{}_{}_{}", info.param.entity,
                                                info.param.count_code, count);
                         });

struct Bad {
    const char* name;
    std::string text;
    const char* says;
};

class DxfBad : public DxfLoaderTest, public ::testing::WithParamInterface<Bad> {};

TEST_P(DxfBad, FailsNamingFileAndLineAndLeavesStore) {
    // Each case writes the text as bad.dxf and expects a refusal containing its message.
    expect_refused(std::make_shared<DxfLoader>(), "bad.dxf", GetParam().text, GetParam().says);
}

// A minimal readable drawing of one line; the truncated cases are cut from it.
const std::string good = drawing(line(0, 0, 1, 1));

INSTANTIATE_TEST_SUITE_P(
    Files, DxfBad,
    ::testing::Values(
        Bad{"NotDxf", "hello\nworld\n", "line 1: \"hello\" is not a group code"},
        Bad{"NoEntities", groups({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {0, "EOF"}}),
            "no ENTITIES section"},
        Bad{"Binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "binary DXF"},
        Bad{"Truncated", good.substr(0, good.rfind("0\nENDSEC")), "ends before EOF"},
        Bad{"EndsAfterCode", good.substr(0, good.rfind("0\nENDSEC")) + "10\n",
            "ends after a group code"},
        Bad{"BadNumber", drawing(groups({{0, "LINE"}, {8, "0"}, {10, "1.5x"}, {20, "0"}})),
            "\"1.5x\" is not a number"},
        Bad{"NotFinite", drawing(groups({{0, "LINE"}, {8, "0"}, {10, "inf"}})), "not a number"},
        Bad{"BadWholeNumber", drawing(groups({{0, "LINE"}, {8, "0"}, {62, "red"}})),
            "not a whole number"},
        Bad{"LongLine", drawing(groups({{0, "MTEXT"}, {1, std::string(2000, 'x')}})),
            "longer than 1024"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainMText, Codes) {
    // \P becomes a newline.
    EXPECT_EQ(plain_mtext("a\\Pb"), "a\nb");
    // Height, colour and underline codes and the group braces go; an escaped backslash stays as a
    // single backslash.
    EXPECT_EQ(plain_mtext("{\\H2.5x;\\C1;red} \\L\\lplain\\\\"), "red plain\\");
    // A stacked fraction \S1^2; becomes 1/2.
    EXPECT_EQ(plain_mtext("\\S1^2;\""), "1/2\"");
    // Escaped braces stay as literal braces.
    EXPECT_EQ(plain_mtext("\\{kept\\}"), "{kept}");
}

} // namespace
} // namespace vantrel::io

namespace vantrel::io {
namespace {

// Progress rises to 1 and a set cancel flag stops every loader with Cancelled.
class LoaderProgress : public testing::LoaderTest {};

TEST_F(LoaderProgress, RisesToOneAndCancelStops) {
    const std::filesystem::path data = VANTREL_TESTDATA;
    const std::shared_ptr<const elements::Loader> loaders[] = {std::make_shared<DxfLoader>(),
                                                               std::make_shared<PltLoader>()};
    const char* files[] = {"ezdxf_r2000.dxf", "square_1in.plt"};
    for (int i = 0; i < 2; ++i) {
        // The lambda adds to this vector by reference; each run gets a fresh vector.
        std::vector<double> seen;
        options.progress = [&](double f) { seen.push_back(f); };
        load(*loaders[i], data / files[i]);
        ASSERT_FALSE(seen.empty()) << files[i];
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << files[i];
        // The last report must be exactly 1.0, not merely close to it.
        EXPECT_EQ(seen.back(), 1.0) << files[i];
        // A flag already set before the call, so the load must see it and stop with Cancelled.
        std::atomic<bool> stop{true};
        options.cancel = &stop;
        EXPECT_THROW(loaders[i]->load(*kernel, data / files[i], options), Cancelled) << files[i];
        // Clears the flag pointer so the next loader's progress run is not cancelled.
        options.cancel = nullptr;
    }
}

} // namespace
} // namespace vantrel::io
