// HPGL reading: instruction splitting, pen moves, joining, placement, the unsupported lines on
// the load's channel, bad parameters, and a file written by a drawing program's HPGL output.
#include "io/plt_loader.h"
#include "io/testing/loader_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace vantrel::io {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The test data folder, named by the VANTREL_TESTDATA macro.
const std::filesystem::path data = VANTREL_TESTDATA;

// Collects the end point of every segment except a close, so the move's point comes first and a
// doubled join point appears twice.
std::vector<geom::Point> points_of(const geom::Path& p) {
    std::vector<geom::Point> out;
    for (const auto& s : p)
        if (!std::holds_alternative<geom::Close>(s))
            out.push_back(geom::end_point(s));
    return out;
}

bool closed(const geom::Path& p) {
    return !p.empty() && std::holds_alternative<geom::Close>(p.segments().back());
}

// load_text writes the text to t.plt in the fixture's folder and loads it.
class PltLoaderTest : public testing::LoaderTest {
protected:
    elements::LoadResult load_text(const std::string& text) {
        return load(PltLoader(), file("t.plt", text));
    }
};

// max_y 300 gives top 350 and min_x 100 gives shift 50. The two strokes meet at (200,200), which
// is kept twice as (250,150). PA arrives while nothing is drawn, so it adds nothing. Only IN is
// reported.
TEST_F(PltLoaderTest, ExampleJoinsPlacesAndReportsUnsupported) {
    auto r = load_text("IN;PA;PU100,100;PD200,100,200,200;PU200,200;PD200,300;");
    ASSERT_EQ(r.elements.size(), 1u);
    const auto& e = *r.elements[0];
    EXPECT_THAT(points_of(*e.path()),
                ElementsAre(geom::Point{150, 250}, geom::Point{250, 250}, geom::Point{250, 150},
                            geom::Point{250, 150}, geom::Point{250, 50}));
    EXPECT_FALSE(closed(*e.path()));
    EXPECT_EQ(*e.stroke, geom::Color::from_rgb(0, 0, 0));
    EXPECT_EQ(*e.stroke_width, 5.0);
    ASSERT_TRUE(r.extent);
    EXPECT_EQ(r.extent->max_y, 350.0);
    EXPECT_EQ(r.extent->min_y, 0.0);
    EXPECT_EQ(lines.lines(), std::vector<std::string>{"Unsupported instruction : IN"});
}

// A million pen changes once printed a million lines.
TEST_F(PltLoaderTest, ARepeatedUnsupportedInstructionIsCounted) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "SP1;";
    load_text(text + "XX;PU0,0;PD5,5;");
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{
                                 "Unsupported instruction : SP1", "Unsupported instruction : SP1",
                                 "Unsupported instruction : SP1", "Unsupported instruction : SP1",
                                 "Unsupported instruction : SP1",
                                 "Unsupported instruction \u2026 and 99,996 more"}));
}

// min_x and max_y are read from the bounding box of all placed elements, and reported lists the
// channel's lines in order.
struct Case {
    const char* name;
    const char* text;
    std::size_t paths;
    bool first_closed;
    double min_x, max_y; // of the placed drawing
    std::vector<std::string> reported = {};
};

class PltCases : public PltLoaderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PltCases, Reads) {
    const Case& c = GetParam();
    auto r = load_text(c.text);
    ASSERT_EQ(r.elements.size(), c.paths);
    if (c.paths == 0) {
        EXPECT_FALSE(r.extent) << "an empty drawing moves no origin";
        return;
    }
    EXPECT_EQ(closed(*r.elements[0]->path()), c.first_closed);
    const auto box = *elements::Elemental::bounding_box(r.elements);
    EXPECT_EQ(box.min_x, c.min_x);
    EXPECT_EQ(box.max_y, c.max_y);
    EXPECT_EQ(lines.lines(), c.reported);
}

// LineBreaksAndSpaces reads PD110,20 across the line ends, and its trailing PU0,0 leaves a single
// point that is dropped. ClosedOnesAreJoinedOnto joins onto the PA polyline and comes out open. In
// CommaBeforeTheTerminator, max_y 7300 gives top 7350, the lowest y 4271 is placed at 3079, and x
// 673 is placed at 723.
INSTANTIATE_TEST_SUITE_P(
    Texts, PltCases,
    ::testing::Values(
        Case{"ClosedSquare", "PU0,0;PD100,0,100,100,0,100,0,0;", 1, true, 50, 150},
        Case{"LineBreaksAndSpaces", "PU 10,20;\nPD 110,\r\n20;\n  PU0,0 ; ", 1, false, 60, 50},
        Case{"SpaceSeparated", "PU10 20;PD110 20;", 1, false, 60, 50},
        Case{"PenSelectIgnored", "SP1;PU0,0;PD5,5;", 1, false, 50, 55,
             {"Unsupported instruction : SP1"}},
        Case{"NegativeXShiftedToMargin", "PU-300,0;PD-100,40;", 1, false, 50, 90},
        Case{"JoinedBackwards", "PU10,0;PD20,0;PU0,0;PD10,0;", 1, false, 50, 50},
        Case{"PolygonMarkClosesUnjoined", "PU0,0;PD10,0,10,10;PA;PU50,50;PD60,60;", 2, true, 50,
             110},
        Case{"ClosedOnesAreJoinedOnto", "PU0,0;PD10,0,10,10;PA;PU10,10;PD20,20;", 1, false, 50,
             70},
        Case{"LineTypeIsNoPoint", "LT1,2;PD0,0,10,0;", 1, false, 50, 50},
        Case{"LowerCaseCodes", "pu0,0;pd10,10;", 1, false, 50, 60},
        Case{"NoPoints", "IN;SP1;", 0, false, 0, 0,
             {"Unsupported instruction : IN", "Unsupported instruction : SP1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Plot files as graphics kernels write them: a comma before the terminator.
INSTANTIATE_TEST_SUITE_P(Written, PltCases,
                         ::testing::Values(Case{"CommaBeforeTheTerminator",
                                                "PU673,4271;PD673,4271,673,7197,;\nPD673,7300 ,;",
                                                1, false, 723, 3079}),
                         [](const auto& info) { return std::string(info.param.name); });

// says is the text the refusal is checked for.
struct BadCase {
    const char* name;
    const char* text;
    const char* says;
};

class PltBadCases : public PltLoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PltBadCases, FailWithLineAndLeaveStore) {
    expect_refused(std::make_shared<PltLoader>(), "bad.plt", GetParam().text, GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PltBadCases,
    ::testing::Values(BadCase{"Decimal", "PU10.5,3;", "line 1: PU10.5,3"},
                      BadCase{"OneParameter", "PU0,0;\nPD1,1;\nPU7;", "line 3"},
                      BadCase{"EmptyParameter", "PU0,0;PD1,,2;", "\"\" is not a whole number"},
                      BadCase{"TwoCommasBeforeTheTerminator", "PU0,0;\nPD1,2,,;",
                              "line 2: PD1,2,,: \"\" is not a whole number"},
                      BadCase{"OnlyAComma", "PD,;", "\"\" is not a whole number"},
                      BadCase{"Overflow", "PD99999999999999999999,0;", "not a whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The joining rule in its plain list form: every finished polyline looked at in order.
void joined_plainly(std::vector<PltPoint> points, std::vector<PltPolyline>& finished) {
    // A plain reference for the joiner: scan the finished list in order. On a match the match is
    // erased without advancing i, so the scan goes on with the polyline that followed it.
    if (points.size() < 2)
        return;
    if (points.front() == points.back() || finished.empty()) {
        const bool closed = points.front() == points.back();
        finished.push_back({std::move(points), closed});
        return;
    }
    for (std::size_t i = 0; i < finished.size();) {
        auto& other = finished[i].points;
        if (points.front() == other.back()) {
            other.insert(other.end(), points.begin(), points.end());
            points = std::move(other);
        } else if (points.back() == other.front()) {
            points.insert(points.end(), other.begin(), other.end());
        } else {
            ++i;
            continue;
        }
        finished.erase(finished.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const bool closed = points.front() == points.back();
    finished.push_back({std::move(points), closed});
}

// Short random strokes on a small grid meet each other often, closed ones among them.
TEST(PolylineJoiner, EqualsThePlainListForm) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(0, 4), length(1, 4);
    for (int round = 0; round < 200; ++round) {
        PolylineJoiner joiner;
        std::vector<PltPolyline> plain;
        for (int n = 0; n < 40; ++n) {
            std::vector<PltPoint> points(static_cast<std::size_t>(length(random)));
            for (auto& p : points)
                p = {coordinate(random), coordinate(random)};
            if (n % 9 == 8) {
                joiner.add_unjoined({points, true});
                plain.push_back({points, true});
            } else {
                joiner.add(points);
                joined_plainly(points, plain);
            }
        }
        const std::vector<PltPolyline> joined = joiner.take();
        ASSERT_EQ(joined.size(), plain.size()) << round;
        for (std::size_t i = 0; i < joined.size(); ++i) {
            EXPECT_EQ(joined[i].points, plain[i].points) << round << " " << i;
            EXPECT_EQ(joined[i].closed, plain[i].closed) << round << " " << i;
        }
    }
}

// A missing file is returned as the FileNotFound outcome rather than thrown.
TEST_F(PltLoaderTest, MissingFileIsNotFound) {
    EXPECT_TRUE(std::holds_alternative<elements::FileNotFound>(
        PltLoader().load(*kernel, folder / "none.plt", options)));
}

// Written by a drawing program's HPGL output at 1000 dpi, without tool offset or overcut,
// from square_1in.svg (a 1-inch square at the page's corner).
TEST_F(PltLoaderTest, InchSquareFromDrawingProgram) {
    auto r = load(PltLoader(), data / "square_1in.plt");
    ASSERT_EQ(r.elements.size(), 1u);
    const auto& p = *r.elements[0]->path();
    EXPECT_TRUE(closed(p));
    const auto box = p.bbox();
    EXPECT_NEAR(box.width(), 1000, 1);
    EXPECT_NEAR(box.height(), 1000, 1);
    EXPECT_EQ(box.min_x, 50) << "the margin from the left";
}

} // namespace
} // namespace vantrel::io
