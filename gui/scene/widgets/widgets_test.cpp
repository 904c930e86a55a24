/*
 * These tests cover the remaining widgets through the fixture: the rubber band by drag direction,
 * click selection, the grid built from the unit settings and rebuilt on signals, and the ruler
 * marks parsed back out of the recorded text operations. They also cover the head's reticle and
 * the laser path's strokes.
 */
#include "gui/scene/widgets/testing/widget_fixture.h"
#include "platform/geom/scene_units.h"

#include <algorithm>
#include <charconv>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using testing::WidgetFixture;

// A drag from start to end, and whether each of the two rectangles ends up emphasized.
struct BandCase {
    const char* name;
    geom::Point start, end;
    bool a, b;
};

class RubberBand : public WidgetFixture, public ::testing::WithParamInterface<BandCase> {};

TEST_P(RubberBand, EmphasizesWhatTheBandCatches) {
    const BandCase& c = GetParam();
    auto a = rect(0, 0, 100, 100);
    auto b = rect(200, 200, 300, 300);
    // A text has no box: it takes no part and keeps its emphasis.
    auto text = elements::Element::make(elements::TextPayload{"note"});
    store->add_elem(text);
    store->emphasize(text);
    drag("left", {c.start, c.end});
    EXPECT_EQ(a->deco.emphasized, c.a);
    EXPECT_EQ(b->deco.emphasized, c.b);
    EXPECT_TRUE(text->deco.emphasized);
}

// The rectangles are a (0..100) and b (200..300). Dragging right-down from -10 to 150 holds all of
// a but only part of b. Dragging left-up from 150 overlaps a and never reaches b. The band from
// 260 to 250 lies inside b and still leaves it unemphasized. The band from 250 to 50 overlaps
// both.
INSTANTIATE_TEST_SUITE_P(
    Directions, RubberBand,
    ::testing::Values(BandCase{"RightDownTakesOnlyWhatIsWhollyInside", {-10, -10}, {150, 150},
                               true, false},
                      BandCase{"LeftUpTakesOverlapOnBothAxes", {150, 150}, {-10, -10}, true,
                               false},
                      BandCase{"LeftUpInsideAnElementDoesNotTakeIt", {260, 260}, {250, 250},
                               false, false},
                      BandCase{"LeftUpAcrossTwoTakesBoth", {250, 250}, {50, 50}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// No release is sent, so the band is drawn blue from the press to the pointer's current position.
TEST_F(WidgetFixture, RubberBandIsDrawnDashedWhileDragging) {
    scene.event({10, 10}, "leftdown");
    scene.event({60, 40}, "move");
    testing::RecordingCanvas canvas;
    scene.draw(canvas);
    EXPECT_NE(std::find(canvas.operations.begin(), canvas.operations.end(),
                        "stroke #0000ff 10,10,60,40"),
              canvas.operations.end());
}

// The later rectangle is on top, so it takes the click where the two overlap. A click inside the
// selection keeps it, and a click on empty space clears all emphasis. Four tree calls are expected
// across the four clicks.
TEST_F(WidgetFixture, ClickSelectsTheTopmostKeepsTheSelectionOrEmptiesIt) {
    auto below = rect(0, 0, 100, 100);
    auto above = rect(50, 50, 150, 150);
    click({75, 75});
    EXPECT_TRUE(above->deco.selected);
    EXPECT_FALSE(below->deco.selected);
    click({60, 60}); // inside the selection: it stays
    EXPECT_TRUE(above->deco.selected);
    click({10, 10});
    EXPECT_TRUE(below->deco.selected);
    EXPECT_FALSE(above->deco.selected);
    click({500, 500});
    EXPECT_FALSE(store->has_emphasis());
    EXPECT_EQ(tree.calls.size(), 4u);
}

constexpr double mm = geom::SCENE_UNITS_PER_MM;

// With 10 mm marks the bed gives 31 vertical lines (0 to 300 mm) and 21 horizontal ones (0 to 200
// mm). The grid is expected to hold twice the line count.
struct GridCase {
    const char* name;
    std::int64_t marks;     // the grid's spacing in shown units, a whole number
    double units_per_shown; // scene units per shown unit
    std::size_t lines;      // vertical and horizontal, 305 x 205 mm
};

class Grid : public WidgetFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, LinesEveryStepWhileTheBedIsAlwaysDrawn) {
    kernel->set_attr("units_marks", Value(GetParam().marks));
    kernel->set_attr("units_convert", Value(GetParam().units_per_shown));
    kernel->set_attr("bed_width", Value(std::int64_t{305}));
    kernel->set_attr("bed_height", Value(std::int64_t{205}));
    EXPECT_EQ(widgets.grid.grid().size(), 2 * GetParam().lines);
    const std::vector<std::string> ops = draw();
    // The bed is 305 by 205 mm in scene units, and it is filled white whatever the grid does.
    EXPECT_NE(std::find(ops.begin(), ops.end(), "fill #ffffff 0,0,12007.9,8070.87"), ops.end());
    const bool stroked = std::any_of(ops.begin(), ops.end(), [](const std::string& op) {
        return op.starts_with("stroke #a0a0a0");
    });
    EXPECT_EQ(stroked, GetParam().lines > 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, Grid,
                         ::testing::Values(GridCase{"TenMillimetres", 10, mm, 31 + 21},
                                           GridCase{"ZeroDrawsNoLines", 0, mm, 0},
                                           // These would never reach the bed's edge.
                                           GridCase{"NegativeDrawsNoLines", -5, mm, 0},
                                           GridCase{"TooFineDrawsNoLines", 1, 1e-9, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changing units_marks alone leaves the built grid unchanged. Only the grid signal rebuilds it,
// here with fewer lines at the coarser spacing. The background signal's colour appears as the
// bed's fill, without its top byte.
TEST_F(WidgetFixture, GridFollowsTheGridSignalAndTheBackground) {
    kernel->set_attr("units_marks", Value(std::int64_t{10}));
    const std::size_t before = widgets.grid.grid().size();
    kernel->set_attr("units_marks", Value(std::int64_t{100}));
    EXPECT_EQ(widgets.grid.grid().size(), before);
    scene.signal("grid");
    EXPECT_LT(widgets.grid.grid().size(), before);
    scene.signal("background", {std::any(std::uint32_t{0xFF102030})});
    const std::vector<std::string> ops = draw();
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(),
                            [](const std::string& op) { return op.starts_with("fill #102030"); }));
}

// The numbers the rulers print, with where they are printed.
struct Mark {
    double value, x, y;
    bool turned;
};

// The offset 6 skips the text "text '", and close + 5 skips "' at " to reach the coordinates.
// Texts that do not parse as numbers are skipped. A mark counts as turned when the operation
// carries an angle.
std::vector<Mark> marks(const std::vector<std::string>& ops) {
    std::vector<Mark> out;
    for (const std::string& op : ops) {
        if (!op.starts_with("text '"))
            continue;
        const std::size_t close = op.find('\'', 6);
        const std::string text = op.substr(6, close - 6);
        double value = 0, x = 0, y = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
            continue; // the units' name
        std::sscanf(op.c_str() + close + 5, "%lf,%lf", &x, &y);
        out.push_back({value, x, y, op.find(" angle ") != std::string::npos});
        EXPECT_NE(text, "-0") << op;
    }
    return out;
}

// At a scale of 0.1 with the origin near the window's centre, the marks include both negative
// values and zero. Turned marks must stay right of the left margin, and the others below the top
// margin.
TEST_F(WidgetFixture, RulersKeepTheirMarginsAndNeverPrintMinusZero) {
    // The scene's origin in the middle of the window, a little off a whole mark.
    scene.set_view(ViewMatrix(geom::Matrix(0.1, 0, 0, 0.1, 400.0001, 300.0001)));
    const std::vector<Mark> shown = marks(draw());
    ASSERT_GT(shown.size(), 10u);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Mark& m) { return m.value < 0; }));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Mark& m) { return m.value == 0; }));
    for (const Mark& m : shown) {
        if (m.turned)
            EXPECT_GE(m.x, GUIDE_LEFT_MARGIN);
        else
            EXPECT_GE(m.y, GUIDE_TOP_MARGIN);
    }
    // 800 / 15 pixels is 53.3, 135.5 mm at this zoom: the spacing is 100 mm.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const Mark& m) { return m.value == 100; }));

    // Turning show_negative_guide off removes every negative mark.
    kernel->set_attr("show_negative_guide", Value(false));
    for (const Mark& m : marks(draw()))
        EXPECT_GE(m.value, 0);
}

// 135.5 and 96 both give 100, since rounding 9.6 carries into the next power of ten. 0.0463 gives
// 0.05.
TEST(OneSignificantDigit, RoundsAsCDoes) {
    EXPECT_EQ(one_significant_digit(135.5), 100);
    EXPECT_EQ(one_significant_digit(0.0463), 0.05);
    EXPECT_EQ(one_significant_digit(96), 100);
}

// The head at (1000,0) maps to window (0.1*1000+20, 0+30) = (120,30), and the reticle is stroked 5
// pixels around it. Setting the reticle draw-mode flag removes it.
TEST_F(WidgetFixture, ReticleSitsAtTheHeadInWindowPixels) {
    kernel->set_attr("current_x", Value(std::int64_t{1000}));
    kernel->set_attr("current_y", Value(std::int64_t{0}));
    scene.set_view(ViewMatrix(geom::Matrix(0.1, 0, 0, 0.1, 20, 30)));
    const std::vector<std::string> ops = draw();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "stroke #ff0000 115,25,125,35"), ops.end())
        << ::testing::PrintToString(ops);
    kernel->set_attr("draw_mode", Value(std::int64_t{DRAW_MODE_RETICLE}));
    for (const std::string& op : draw())
        EXPECT_FALSE(op.starts_with("stroke #ff0000")) << op;
}

// The first segment is drawn from its start to its end in scene units. clear puts that end back at
// the origin.
TEST_F(WidgetFixture, LaserPathStrokesItsSegmentsInBlue) {
    laser_path.starts[0] = {0, 0};
    laser_path.ends[0] = {500, 250};
    const std::vector<std::string> ops = draw();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "stroke #0000ff 0,0,500,250"), ops.end());
    laser_path.clear();
    EXPECT_EQ(laser_path.ends[0], geom::Point(0, 0));
}

} // namespace
} // namespace vantrel::gui
