/*
 * These tests drive the selection box with the fixture's named events, starting each time from
 * rectangles selected in the store. Parameterised drags on each handle compare the element's
 * matrix with a scaling about the opposite corner or edge. Other tests cover a move under a zoomed
 * view, how locked elements limit the tools on offer, which tool hover picks near the edges, the
 * menu and activation hooks, and the dotted box with its measurements.
 */
#include "gui/scene/widgets/testing/widget_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using testing::WidgetFixture;

// One scale drag: the button's name, a press on a handle, the release point, and the matrix the
// element should end with.
struct ScaleCase {
    const char* name;
    const char* button;
    geom::Point press, to;
    geom::Matrix expected;
};

class ScaleTools : public WidgetFixture, public ::testing::WithParamInterface<ScaleCase> {};

// The selection is the element (100,100)-(200,150): a saved size of 100 x 50.
TEST_P(ScaleTools, ScaleTheSelectionAboutTheOppositeAnchor) {
    const ScaleCase& c = GetParam();
    auto e = rect(100, 100, 200, 150);
    store->set_selected(std::vector{e});
    // The press lands on a band of the selection's bounds (100,100)-(200,150), so the matching
    // scale tool runs. The release comes a second later, so it counts as a drag.
    drag(c.button, {c.press, c.to});
    // Only the scale and offset entries are compared, because every expected matrix is a pure
    // scaling.
    const geom::Matrix& m = e->matrix;
    EXPECT_NEAR(m.a, c.expected.a, 1e-9);
    EXPECT_NEAR(m.d, c.expected.d, 1e-9);
    EXPECT_NEAR(m.e, c.expected.e, 1e-9);
    EXPECT_NEAR(m.f, c.expected.f, 1e-9);
    // The release reorders the bounds, mirrored or not.
    const auto b = store->bounds();
    ASSERT_TRUE(b);
    EXPECT_LE((*b)[0], (*b)[2]);
    EXPECT_LE((*b)[1], (*b)[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ScaleTools,
    ::testing::Values(
        // The pointer 150 across and 100 down from the anchor (100,100): 1.5 and 2.
        ScaleCase{"SouthEastLeftButtonTakesTheMean", "left", {200, 150}, {250, 200},
                  geom::Matrix::scaling(1.75, 1.75, 100, 100)},
        ScaleCase{"SouthEastMiddleButtonKeepsEachAxis", "middle", {200, 150}, {250, 200},
                  geom::Matrix::scaling(1.5, 2, 100, 100)},
        ScaleCase{"NorthWestAboutTheSouthEastCorner", "middle", {100, 100}, {50, 75},
                  geom::Matrix::scaling(1.5, 1.5, 200, 150)},
        ScaleCase{"EastEdgeScalesOnlyX", "left", {200, 125}, {300, 140},
                  geom::Matrix::scaling(2, 1, 100, 100)},
        ScaleCase{"NorthEdgeScalesOnlyY", "left", {150, 100}, {160, 50},
                  geom::Matrix::scaling(1, 2, 100, 150)},
        ScaleCase{"WestEdgePastTheAnchorMirrors", "left", {100, 125}, {300, 125},
                  geom::Matrix::scaling(-1, 1, 200, 100)},
        // A zero factor would make the matrix singular for good: that step is skipped.
        ScaleCase{"PointerOnTheAnchorIsNoStep", "left", {200, 150}, {100, 100}, geom::Matrix()}),
    [](const auto& info) { return std::string(info.param.name); });

// At two pixels per scene unit, the press at window (300,250) is scene (150,125), inside the
// selection. The 100-pixel drag moves the element and the store's bounds by 50 units, and the move
// asks the host to refresh.
TEST_F(WidgetFixture, MoveToolMovesByTheSceneDistanceOfTheDrag) {
    auto e = rect(100, 100, 200, 150);
    store->set_selected(std::vector{e});
    // Two pixels per scene unit: a drag of 100 pixels is 50 units.
    scene.set_view(ViewMatrix(geom::Matrix::scaling(2, 2)));
    drag("left", {{300, 250}, {350, 250}, {400, 250}});
    EXPECT_EQ(e->matrix, geom::Matrix::translation(50, 0));
    EXPECT_EQ(store->bounds(), (elements::Bounds{150, 100, 250, 150}));
    EXPECT_GT(host.refreshes, 0);
}

// While the locked element is first, hovering the old corner (200,150) still gives the move tool,
// and the move shifts both elements by 10. After the locks swap, the bounds are 110..210, so a
// press at 210 takes the east edge. The drag to 310 gives (310-110)/100 = 2 on the element that is
// now free, while the locked one keeps its translation.
TEST_F(WidgetFixture, LockedElementsFollowMovesButNotScales) {
    auto locked = rect(100, 100, 200, 150);
    locked->values["lock"] = "True";
    auto free = rect(120, 110, 140, 130);
    store->set_selected(std::vector{locked, free});

    // Over a selection whose first element is locked only the move tool is offered.
    scene.event({150, 125}, "leftdown");
    scene.event({200, 150}, "hover");
    EXPECT_EQ(widgets.selection.tool(), SelectionTool::move);
    clock.advance(1);
    scene.event({200, 150}, "leftup");
    drag("left", {{150, 125}, {160, 125}});
    EXPECT_EQ(locked->matrix, geom::Matrix::translation(10, 0));
    EXPECT_EQ(free->matrix, geom::Matrix::translation(10, 0));

    locked->values.erase("lock");
    free->values["lock"] = "True";
    store->set_selected(std::vector{locked, free});
    drag("left", {{210, 125}, {310, 125}}); // the east edge, now offered
    EXPECT_EQ(locked->matrix.a, 2.0);
    EXPECT_EQ(free->matrix, geom::Matrix::translation(10, 0));
}

// The press and release inside the selection put the widget into the hit chain before the hovers.
// Points 4 pixels inside an edge take that edge. (106,125) is 6 pixels in and falls back to move.
TEST_F(WidgetFixture, HoverPicksEdgesAndCornersWithinFivePixels) {
    auto e = rect(100, 100, 200, 150);
    store->set_selected(std::vector{e});
    scene.event({150, 125}, "leftdown");
    clock.advance(1);
    scene.event({150, 125}, "leftup");
    const std::pair<geom::Point, SelectionTool> rows[] = {
        {{150, 125}, SelectionTool::move},       {{104, 125}, SelectionTool::west},
        {{196, 125}, SelectionTool::east},       {{150, 104}, SelectionTool::north},
        {{150, 146}, SelectionTool::south},      {{196, 146}, SelectionTool::south_east},
        {{104, 104}, SelectionTool::north_west}, {{196, 104}, SelectionTool::north_east},
        {{104, 146}, SelectionTool::south_west}, {{106, 125}, SelectionTool::move},
    };
    for (const auto& [at, tool] : rows) {
        scene.event(at, "hover");
        EXPECT_EQ(widgets.selection.tool(), tool) << at.x << "," << at.y;
    }
    EXPECT_EQ(host.cursors.back(), Cursor::sizing);
}

// A right press inside the selection asks the tree for its menu, and the double click activates
// the node. The expected list allows no other tree call in between.
TEST_F(WidgetFixture, RightClickInTheSelectionOpensItsMenuAndDoubleClickActivates) {
    auto e = rect(100, 100, 200, 150);
    store->set_selected(std::vector{e});
    scene.event({150, 125}, "rightdown");
    scene.event({150, 125}, "leftdown");
    scene.event({150, 125}, "doubleclick");
    EXPECT_EQ(tree.calls, (std::vector<std::string>{"menu", "activate"}));
}

// With 100 scene units per shown unit, the box (200,400)-(600,800) prints these values: 4.0u for
// its distance to the bed's top at (400,200), 2.0u for its distance to the left edge at (100,600),
// 4.0u for its height at the right edge (600,600), and 4.0u for its width at the bottom (400,800).
TEST_F(WidgetFixture, SelectionDrawsADottedBoxAndItsMeasurements) {
    kernel->set_attr("units_convert", Value(100.0));
    kernel->set_attr("units_name", Value(std::string("u")));
    auto e = rect(200, 400, 600, 800);
    store->set_selected(std::vector{e});
    const std::vector<std::string> ops = draw();
    const auto has = [&](const std::string& text) {
        return std::find(ops.begin(), ops.end(), text) != ops.end();
    };
    // The box with its guide lines to the bed's top and left edges.
    EXPECT_TRUE(has("stroke #a07fa0 0,0,600,800")) << ::testing::PrintToString(ops);
    EXPECT_TRUE(has("text '4.0u' at 400,200 size 14 scale 1"));
    EXPECT_TRUE(has("text '2.0u' at 100,600 size 14 scale 1"));
    EXPECT_TRUE(has("text '4.0u' at 600,600 size 14 scale 1"));
    EXPECT_TRUE(has("text '4.0u' at 400,800 size 14 scale 1"));

    // With the selection draw-mode flag set, the box's colour no longer appears in any stroke.
    kernel->set_attr("draw_mode", Value(std::int64_t{DRAW_MODE_SELECTION}));
    for (const std::string& op : draw())
        EXPECT_FALSE(op.starts_with("stroke #a07fa0")) << op;
}

} // namespace
} // namespace vantrel::gui
