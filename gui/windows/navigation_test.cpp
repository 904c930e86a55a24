/*
 * Checks the lines each button writes for a given snapshot, the matrix and jog conversions, and
 * the presenter's enabling and drag rules. The presenter tests use one recording double that is
 * both view and host. Line lists are compared whole, so an empty expectation asserts that the
 * press writes nothing. The presenter tests call start, emphasis changes, presses and entries in
 * window order, then read back what the double recorded.
 */
#include "gui/windows/navigation_commands.h"
#include "gui/windows/navigation_presenter.h"

#include <gtest/gtest.h>
#include <map>

namespace vantrel::gui {
namespace {

using Lines = std::vector<std::string>;

// Everything else keeps its default: head at 0,0, no bounds, no first point, pulse 50, and Move To
// "0" "0".
NavigationInputs inputs(double jog) {
    NavigationInputs in;
    in.jog = jog;
    return in;
}

TEST(NavigationCommands, ButtonsAndStatesGiveTheirConsoleLines) {
    NavigationInputs selected = inputs(394);
    // With x0 y0 x1 y1 = 100 200 300 500, align_center expects the middle (200, 350) and
    // align_bottom_right expects (300, 500).
    selected.bounds = std::array<double, 4>{100, 200, 300, 500};
    selected.first_point = std::array<double, 2>{12.5, -3};
    // A head at 100,200 is the centre that the rotate and scale_down lines name.
    NavigationInputs head = inputs(394);
    head.head_x = 100;
    head.head_y = 200;
    NavigationInputs typed = inputs(394);
    typed.move_x = "12";
    typed.move_y = "-40";

    struct Case {
        NavButton button;
        NavigationInputs in;
        Lines lines;
    };
    // A jog of 393.701 is cut to 393 by %d, and up moves toward negative y. A drag button writes a
    // head move plus the same translate. scale_up gives 1/0.95 = 1.052632 and scale_down gives
    // 0.95, both about the head.
    const std::vector<Case> cases = {
        {NavButton::up_left, inputs(393.701), {"move_relative -393 -393"}},
        {NavButton::down_right, inputs(393.701), {"move_relative 393 393"}},
        {NavButton::up, inputs(394), {"move_relative 0 -394"}},
        {NavButton::home, inputs(394), {"home"}},
        {NavButton::lock, inputs(394), {"lock"}},
        {NavButton::unlock, inputs(394), {"unlock"}},
        {NavButton::rotate_cw, head, {"rotate 5.000000deg 100.000000 200.000000"}},
        {NavButton::rotate_ccw, head, {"rotate -5.000000deg 100.000000 200.000000"}},
        {NavButton::drag_right, inputs(394), {"move_relative 394 0", "translate 394 0"}},
        {NavButton::drag_up, inputs(394.9), {"move_relative 0 -394", "translate 0 -394"}},
        {NavButton::scale_up, inputs(394), {"scale 1.052632 1.052632 0.000000 0.000000"}},
        {NavButton::scale_down, head, {"scale 0.950000 0.950000 100.000000 200.000000"}},
        {NavButton::translate_left, inputs(394), {"translate -394.000000 0.000000"}},
        {NavButton::reset, inputs(394), {"reset"}},
        {NavButton::align_center, selected, {"move_absolute 200.000000 350.000000"}},
        {NavButton::align_bottom_right, selected, {"move_absolute 300.000000 500.000000"}},
        {NavButton::align_top_right, selected, {"move_absolute 300.000000 200.000000"}},
        {NavButton::align_center, inputs(394), {}},
        {NavButton::first_position, selected, {"move_absolute 12.500000 -3.000000"}},
        {NavButton::first_position, inputs(394), {}},
        {NavButton::trace_hull, inputs(394), {"trace_hull"}},
        {NavButton::pulse, inputs(394), {"pulse 50.000000"}},
        {NavButton::move_to, typed, {"move 12 -40"}},
    };
    // The streamed number names a failing button by its enum position.
    for (const auto& c : cases)
        EXPECT_EQ(navigation_lines(c.button, c.in), c.lines)
            << "button " << static_cast<int>(c.button);

    // Each pair has one bad field: a word, a decimal, an empty text, an inner blank, an exponent,
    // or a twenty-digit figure of either sign. Move To then writes nothing.
    for (const auto& [x, y] :
         std::vector<std::pair<std::string, std::string>>{{"12", "x"},
                                                          {"12.5", "3"},
                                                          {"", "3"},
                                                          {"1 2", "3"},
                                                          {"1e3", "3"},
                                                          {"99999999999999999999", "1"},
                                                          {"1", "-99999999999999999999"}}) {
        NavigationInputs in = inputs(394);
        in.move_x = x;
        in.move_y = y;
        EXPECT_TRUE(navigation_lines(NavButton::move_to, in).empty()) << x << "," << y;
    }
}

TEST(NavigationCommands, MatrixFieldsAreAllReadAsNumbers) {
    // a to d are rewritten with six decimals, but e and f pass through as typed. That is why e and
    // f must be checked as whole texts.
    EXPECT_EQ(matrix_line({"1", "0", "0", "2", "10.5", "-3"}),
              "matrix 1.000000 0.000000 0.000000 2.000000 10.5 -3");
    EXPECT_EQ(matrix_line({"x", "0", "0", "1", "0", "0"}), std::nullopt);
    // A blank inside e or f would split the console line into more words.
    EXPECT_EQ(matrix_line({"1", "0", "0", "1", "0 0", "0"}), std::nullopt);
    EXPECT_EQ(matrix_line({"1", "0", "0", "1", "0", "0;home"}), std::nullopt);
    // matrix_texts writes six decimals, so the first entry of the identity reads 1.000000.
    EXPECT_EQ(matrix_texts({1, 0, 0, 1, 0, 0})[0], "1.000000");
}

TEST(NavigationCommands, JogBoxesFollowOneDistance) {
    // A mm box counts 39.3701 scene units, so 10 mm and 1 cm both give 393.701, and 0.5 inch gives
    // exactly 500.
    EXPECT_NEAR(jog_from_box(JogUnit::mm, 10), 393.701, 1e-9);
    EXPECT_NEAR(jog_from_box(JogUnit::cm, 1), 393.701, 1e-9);
    EXPECT_DOUBLE_EQ(jog_from_box(JogUnit::inch, 0.5), 500);
    // The reverse conversion gives 393 mils, 393/39.3701 = 9.982194 mm, a tenth of that in cm, and
    // 0.393 inch.
    const auto boxes = jog_boxes(393);
    EXPECT_DOUBLE_EQ(boxes[0], 393);
    EXPECT_NEAR(boxes[1], 9.982194, 1e-6);
    EXPECT_NEAR(boxes[2], 0.9982194, 1e-7);
    EXPECT_DOUBLE_EQ(boxes[3], 0.393);
}

// One object is both view and host, so the presenter's writes land here: shown matrix, enabled
// buttons, the design lock, console lines and a refresh count.
class RecordingNavigation : public NavigationView, public NavigationHost {
public:
    // view
    void set_button_enabled(NavButton button, bool on) override { enabled[button] = on; }
    void set_matrix_enabled(bool on) override { matrix_enabled = on; }
    void show_matrix(const std::array<std::string, 6>& texts) override { matrix = texts; }
    void show_jog(const std::array<double, 4>& b) override { boxes = b; }
    void show_position(const std::string& x, const std::string& y) override {
        position = x + "," + y;
    }
    std::string move_x() const override { return "0"; }
    std::string move_y() const override { return "0"; }
    double pulse() const override { return 50; }
    // host
    double jog() const override { return jog_value; }
    void set_jog(double d) override { jog_value = d; }
    std::array<double, 2> head() const override { return head_at; }
    // Bounds and the transform exist only while emphasis is set. Because the transform is 2 0 0 2
    // 5 6, field e shows 5.000000.
    std::optional<std::array<double, 4>> selection_bounds() const override {
        if (!emphasis)
            return std::nullopt;
        return std::array<double, 4>{0, 0, 100, 100};
    }
    std::optional<std::array<double, 2>> first_point() const override { return std::nullopt; }
    std::optional<std::array<double, 6>> first_matrix() const override {
        if (!emphasis)
            return std::nullopt;
        return std::array<double, 6>{2, 0, 0, 2, 5, 6};
    }
    bool has_emphasis() const override { return emphasis; }
    void design_locked(bool on) override { locked = on; }
    void refresh_scene() override { ++refreshes; }
    void console(const std::string& line) override { lines.push_back(line); }

    std::map<NavButton, bool> enabled;
    bool matrix_enabled = true;
    std::array<std::string, 6> matrix;
    std::array<double, 4> boxes{};
    std::string position;
    double jog_value = 394;
    // 393.7 and -12.9 check that the position is cut toward zero and shows as 393,-12.
    std::array<double, 2> head_at{393.7, -12.9};
    bool emphasis = false;
    bool locked = false;
    int refreshes = 0;
    Lines lines;
};

TEST(NavigationPresenter, DragButtonsOpenOnlyAfterAligning) {
    RecordingNavigation nav;
    NavigationPresenter presenter(nav, nav);
    presenter.start();
    // Before any emphasis only always-on buttons such as home are enabled, and the matrix is off
    // because first_matrix is empty.
    EXPECT_FALSE(nav.enabled[NavButton::align_center]);
    EXPECT_FALSE(nav.enabled[NavButton::drag_up]);
    EXPECT_TRUE(nav.enabled[NavButton::home]);
    EXPECT_FALSE(nav.matrix_enabled);
    EXPECT_EQ(nav.position, "393,-12");

    nav.emphasis = true;
    presenter.emphasis_changed();
    EXPECT_TRUE(nav.enabled[NavButton::align_center]);
    EXPECT_FALSE(nav.enabled[NavButton::drag_up]);
    EXPECT_EQ(nav.matrix[4], "5.000000");

    // align_center switches drag and the design lock on, a drag button keeps them, and a plain jog
    // press (left) ends both.
    presenter.press(NavButton::align_center);
    EXPECT_TRUE(nav.enabled[NavButton::drag_up]);
    EXPECT_TRUE(nav.locked);
    presenter.press(NavButton::drag_left);
    EXPECT_TRUE(nav.enabled[NavButton::drag_up]);
    presenter.press(NavButton::left);
    EXPECT_FALSE(nav.enabled[NavButton::drag_up]);
    EXPECT_FALSE(nav.locked);

    presenter.press(NavButton::align_top_left);
    // scale_up is a matrix step, so drag ends and the scene refreshes once (start itself sends no
    // refresh).
    presenter.press(NavButton::scale_up);
    EXPECT_FALSE(nav.enabled[NavButton::drag_up]) << "a matrix step switches drag off";
    EXPECT_EQ(nav.refreshes, 1);
}

TEST(NavigationPresenter, JogBoxSetsTheDistanceAndTheBoxesFromItsWholePart) {
    RecordingNavigation nav;
    NavigationPresenter presenter(nav, nav);
    presenter.start();
    // 10 mm stores 393.701, but the boxes are computed from 393, and no console line is sent.
    presenter.jog_changed(JogUnit::mm, 10);
    EXPECT_NEAR(nav.jog_value, 393.701, 1e-9);
    EXPECT_DOUBLE_EQ(nav.boxes[0], 393);
    EXPECT_DOUBLE_EQ(nav.boxes[3], 0.393);
    EXPECT_TRUE(nav.lines.empty()) << "setting the boxes jogs nothing";
}

TEST(NavigationPresenter, BadMatrixFieldRefillsAndSendsNothing) {
    RecordingNavigation nav;
    nav.emphasis = true;
    NavigationPresenter presenter(nav, nav);
    presenter.start();
    // "7 8" holds a blank, so no line is sent, the fields refill from the host (e back to
    // 5.000000) and the scene still refreshes.
    presenter.matrix_entered({"1", "0", "0", "1", "7 8", "0"});
    EXPECT_TRUE(nav.lines.empty());
    EXPECT_EQ(nav.matrix[4], "5.000000");
    EXPECT_EQ(nav.refreshes, 1);
    // Valid fields send one matrix line, and the refresh count reaches 2.
    presenter.matrix_entered({"1", "0", "0", "1", "7", "8"});
    EXPECT_EQ(nav.lines, Lines{"matrix 1.000000 0.000000 0.000000 1.000000 7 8"});
    EXPECT_EQ(nav.refreshes, 2);
}

} // namespace
} // namespace vantrel::gui
