/*
 * Tests routing, click timing, coordinate mapping, signals, drawing order and the layout flags of
 * Widget. ScriptedWidget logs each event as "name:type" and returns whatever its answer field
 * holds, so tests can steer the chain. A FakeClock decides whether a release counts as a click.
 */
#include "gui/render/testing/recording_canvas.h"
#include "gui/scene/scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::gui {
namespace {

// Records what reaches it and answers as told.
class ScriptedWidget : public Widget {
public:
    ScriptedWidget(std::string name, std::vector<std::string>& log, Hit hit_answer = Hit::hit)
        : Widget(All{})
        , name_(std::move(name))
        , log_(log)
        , hit_(hit_answer) {}
    // Bounded by left, top, right and bottom, so only positions inside it are hits.
    ScriptedWidget(std::string name, std::vector<std::string>& log, double l, double t, double r,
                   double b)
        : Widget(l, t, r, b)
        , name_(std::move(name))
        , log_(log)
        , hit_(Hit::hit) {}

    // Returned from every event; it is chain by default, so events pass on.
    Response answer = Response::chain;
    PositionRecord last_space;
    std::vector<std::string> signals;

    Hit hit() const override { return hit_; }
    Response event(const PositionRecord&, const PositionRecord& space,
                   std::string_view type) override {
        log_.push_back(name_ + ":" + std::string(type));
        last_space = space;
        return answer;
    }
    void signal(std::string_view name, const std::vector<std::any>& args) override {
        signals.emplace_back(name);
        // Forwarding to the base is what carries the signal on to this widget's children.
        Widget::signal(name, args);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    Hit hit_;
};

struct SceneFixture : ::testing::Test {
    FakeClock clock;
    // The scene reads the fake clock, so advance() alone decides click timing.
    Scene scene{clock};
    std::vector<std::string> log;

    ScriptedWidget& add(std::unique_ptr<ScriptedWidget> w) {
        return static_cast<ScriptedWidget&>(scene.add_scenewidget(std::move(w)));
    }
};

TEST_F(SceneFixture, ChainListsWidgetsUnderThePointerInTreeOrder) {
    // Only selection has bounds, 100 to 200 on each axis; the others span everything.
    auto& selection = add(std::make_unique<ScriptedWidget>("selection", log, 100, 100, 200, 200));
    auto& rect = add(std::make_unique<ScriptedWidget>("rect", log));
    auto& elements = add(std::make_unique<ScriptedWidget>("elements", log));
    scene.rebuild_hittable_chain();
    scene.find_hit_chain({150, 150});
    EXPECT_EQ(scene.hit_chain(),
              (std::vector<Widget*>{&selection, &rect, &elements, &scene.widget_root()}));
    scene.find_hit_chain({500, 500});
    EXPECT_EQ(scene.hit_chain(), (std::vector<Widget*>{&rect, &elements, &scene.widget_root()}));
}

TEST_F(SceneFixture, QuickReleaseIsAClickAndSlowOneARelease) {
    add(std::make_unique<ScriptedWidget>("w", log));
    scene.event({1, 1}, "leftdown");
    // 0.10 s is within click_seconds, so the release becomes leftclick.
    clock.advance(0.10);
    scene.event({1, 1}, "leftup");
    EXPECT_EQ(log, (std::vector<std::string>{"w:leftdown", "w:leftclick"}));
    log.clear();
    scene.event({1, 1}, "leftdown");
    // The second press resets the timer; 0.20 s is past the limit, so leftup stays.
    clock.advance(0.20);
    scene.event({1, 1}, "leftup");
    EXPECT_EQ(log, (std::vector<std::string>{"w:leftdown", "w:leftup"}));
}

TEST_F(SceneFixture, EventsBeforeAnyPressReachNobody) {
    add(std::make_unique<ScriptedWidget>("w", log));
    // None of these names starts a chain and nothing has been pressed, so the chain is empty.
    for (const char* name : {"doubleclick", "rightdown+control", "wheelup_ctrl", "zoom-in"})
        scene.event({1, 1}, name);
    EXPECT_TRUE(log.empty());
    scene.event({1, 1}, "rightdown");
    scene.event({1, 1}, "wheelup_ctrl");
    EXPECT_EQ(log, (std::vector<std::string>{"w:rightdown", "w:wheelup_ctrl"}));
}

TEST_F(SceneFixture, AnswersSteerTheRouting) {
    auto& first = add(std::make_unique<ScriptedWidget>("first", log));
    auto& second = add(std::make_unique<ScriptedWidget>("second", log));
    first.answer = Response::drop;
    second.answer = Response::consume;
    scene.event({1, 1}, "leftdown");
    scene.event({2, 2}, "move");
    // The dropped widget is out until the next press; consume hides the root.
    EXPECT_EQ(log, (std::vector<std::string>{"first:leftdown", "second:leftdown", "second:move"}));
    log.clear();
    first.answer = Response::abort;
    // The new press rebuilds the chain with first back in it; abort then empties it, so the move
    // reaches nobody.
    scene.event({1, 1}, "leftdown");
    scene.event({2, 2}, "move");
    EXPECT_EQ(log, (std::vector<std::string>{"first:leftdown"}));
}

TEST_F(SceneFixture, HoverAfterAPressInsideGoesToThatWidgetOutsideItsBounds) {
    add(std::make_unique<ScriptedWidget>("selection", log, 100, 100, 200, 200));
    scene.event({150, 150}, "leftdown");
    // hover starts no chain, so it reuses the chain from the press even though (500, 500) lies
    // outside the bounds.
    scene.event({500, 500}, "hover");
    EXPECT_EQ(log, (std::vector<std::string>{"selection:leftdown", "selection:hover"}));
}

TEST_F(SceneFixture, SpacePositionsAreMappedThroughTheView) {
    ViewMatrix view;
    view.PostScale(2);
    scene.set_view(view);
    auto& w = add(std::make_unique<ScriptedWidget>("w", log));
    scene.event({10, 20}, "leftdown");
    // Previous (10, 20) maps to (5, 10) and (30, 24) to (15, 12), so the space deltas are 10 and
    // 2, half the window's 20 and 4.
    scene.event({30, 24}, "move");
    EXPECT_DOUBLE_EQ(w.last_space.x, 15);
    EXPECT_DOUBLE_EQ(w.last_space.y, 12);
    EXPECT_DOUBLE_EQ(w.last_space.dx, 10);
    EXPECT_DOUBLE_EQ(w.last_space.dy, 2);
    EXPECT_EQ(scene.convert_window_to_scene({30, 24}), (geom::Point{15, 12}));
}

TEST_F(SceneFixture, SignalsReachNestedWidgets) {
    auto& outer = add(std::make_unique<ScriptedWidget>("outer", log));
    auto& inner = static_cast<ScriptedWidget&>(
        outer.add_widget(std::make_unique<ScriptedWidget>("inner", log)));
    scene.signal("grid");
    EXPECT_EQ(inner.signals, (std::vector<std::string>{"grid"}));
}

TEST_F(SceneFixture, ForgottenWidgetLeavesTheChain) {
    auto& w = add(std::make_unique<ScriptedWidget>("w", log));
    scene.event({1, 1}, "leftdown");
    // Forgetting before removal resets the chain slot, so the move reaches no one.
    scene.forget(&w);
    auto removed = scene.scene_widget().remove_widget(&w);
    scene.event({1, 1}, "move");
    EXPECT_EQ(log, (std::vector<std::string>{"w:leftdown"}));
}

// Fills a 10 x 10 square in its own space.
class SquareWidget : public Widget {
public:
    explicit SquareWidget(std::uint32_t argb)
        : colour_(geom::Color::from_argb(argb)) {}
    void draw(Canvas& canvas) override {
        geom::Path square;
        square.move_to({0, 0}).line_to({10, 0}).line_to({10, 10}).close();
        canvas.set_brush(colour_);
        canvas.fill_path(square);
    }

private:
    geom::Color colour_;
};

TEST_F(SceneFixture, DrawsSceneWidgetsUnderTheViewLastChildFirst) {
    ViewMatrix view;
    view.PostScale(2);
    view.PostTranslate(5, 0);
    scene.set_view(view);
    // Both scene squares go through the view: (0, 0) to (10, 10), scaled by 2 and moved 5 right,
    // becomes 5,0 to 25,20.
    scene.add_scenewidget(std::make_unique<SquareWidget>(0xffff0000));
    scene.add_scenewidget(std::make_unique<SquareWidget>(0xff00ff00));
    scene.add_interfacewidget(std::make_unique<SquareWidget>(0xff0000ff));
    testing::RecordingCanvas canvas;
    scene.draw(canvas);
    // Green, added later, is drawn before red; the unscaled interface square comes last, after the
    // scene layer.
    EXPECT_EQ(canvas.operations,
              (std::vector<std::string>{"fill #00ff00 5,0,25,20", "fill #ff0000 5,0,25,20",
                                        "fill #0000ff 0,0,10,10"}));
}

// Corners are expected relative to the parent's top-left, (100, 200).
struct LayoutCase {
    const char* label;
    int flags;
    std::vector<geom::Point> corners;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesChildrenInTheParent) {
    Widget parent(100, 200, 150, 300); // 50 x 100
    std::vector<geom::Point> corners;
    for (int i = 0; i < 3; ++i) {
        Widget& child = parent.add_widget(std::make_unique<Widget>(0, 0, 20, 10), GetParam().flags);
        corners.push_back({child.left - 100, child.top - 200});
    }
    EXPECT_EQ(corners, GetParam().corners);
}

// Relative puts every 20 x 10 child at the parent's corner; absolute leaves each at (0, 0). Grid
// steps 30 across, the child's 20 plus 10, and puts the third child on a new row 20 down. With no
// buffer, the step is 20 and the new row is 10 down. Horizontal steps 30 without a new row, and
// both vertical cases step 10 down. With a 2 in the grid flags, only the first child is placed.
INSTANTIATE_TEST_SUITE_P(
    Flags, Layout,
    ::testing::Values(
        LayoutCase{"Relative", ORIENTATION_RELATIVE, {{0, 0}, {0, 0}, {0, 0}}},
        LayoutCase{"Absolute", ORIENTATION_ABSOLUTE, {{-100, -200}, {-100, -200}, {-100, -200}}},
        LayoutCase{"Grid", ORIENTATION_GRID, {{0, 0}, {30, 0}, {0, 20}}},
        LayoutCase{
            "GridNoBuffer", ORIENTATION_GRID | ORIENTATION_NO_BUFFER, {{0, 0}, {20, 0}, {0, 10}}},
        LayoutCase{"GridDimensionPlacesNothing",
                   ORIENTATION_GRID | 2,
                   {{0, 0}, {-100, -200}, {-100, -200}}},
        LayoutCase{"Horizontal", ORIENTATION_HORIZONTAL, {{0, 0}, {30, 0}, {60, 0}}},
        LayoutCase{"VerticalNoBuffer",
                   ORIENTATION_VERTICAL | ORIENTATION_NO_BUFFER,
                   {{0, 0}, {0, 10}, {0, 20}}},
        LayoutCase{
            "VerticalGrid", ORIENTATION_GRID | ORIENTATION_VERTICAL, {{0, 0}, {0, 10}, {0, 20}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Widget, TranslateStopsAtAbsoluteAndIgnoresNonFinite) {
    Widget parent(0, 0, 10, 10);
    Widget& pinned = parent.add_widget(std::make_unique<Widget>(0, 0, 1, 1));
    // The flag is set after adding, so it bears on the translate below and not on placement.
    pinned.properties = ORIENTATION_ABSOLUTE;
    parent.translate(5, 5);
    EXPECT_EQ(parent.left, 5);
    EXPECT_EQ(pinned.left, 0);
    // An infinite dx makes the whole translate a no-op; the finite dy is not applied either.
    parent.translate(std::numeric_limits<double>::infinity(), 1);
    EXPECT_EQ(parent.left, 5);
    EXPECT_EQ(parent.top, 5);
}

} // namespace
} // namespace vantrel::gui
