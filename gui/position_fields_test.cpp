/*
 * Tests PositionFields through FakeFields, a view that keeps each field's text in a map and
 * records the enabled, units and lock-icon calls. The fixture hands the presenter a bounds
 * optional that a test may change or reset, and it collects the console lines; type mimics the
 * toolkit by setting the text before calling typed.
 */
#include "gui/position_fields.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace vantrel::gui {
namespace {

struct FakeFields final : PositionFieldsView {
    std::map<PositionField, std::string> texts;
    std::optional<bool> enabled;
    int units = -1;
    std::optional<bool> locked_icon;
    void show(PositionField field, const std::string& text) override { texts[field] = text; }
    // at throws for a field never shown, so reading a field before update fails the test.
    std::string text(PositionField field) const override { return texts.at(field); }
    void set_enabled(bool on) override { enabled = on; }
    void set_units(int index) override { units = index; }
    void set_locked_icon(bool locked) override { locked_icon = locked; }

    std::vector<std::string> shown() const {
        return {texts.at(PositionField::x), texts.at(PositionField::y), texts.at(PositionField::w),
                texts.at(PositionField::h)};
    }
};

using P = PositionField;

struct PositionFixture : ::testing::Test {
    FakeFields view;
    // 5, 5 mm and 20 x 10 mm at 39.37 units a millimetre.
    std::optional<PositionFields::Bounds> bounds = PositionFields::Bounds{196.85, 196.85, 984.25,
                                                                          590.55};
    std::vector<std::string> lines;
    PositionFields fields{view, [this] { return bounds; },
                          [this](const std::string& line) { lines.push_back(line); }};

    // Typing replaces the text and tells the presenter, as the toolkit's field does.
    void type(P field, const std::string& text) {
        view.texts[field] = text;
        fields.typed(field, text);
    }
};

// Typing W 40 doubles the width, so the lock shows H as 20.00; enter on W keeps X and Y at 5 and
// writes the new size.
TEST_F(PositionFixture, MillimetresFollowTheLockAndEnterResizes) {
    fields.update();
    EXPECT_EQ(view.shown(), (std::vector<std::string>{"5.00", "5.00", "20.00", "10.00"}));
    EXPECT_EQ(view.enabled, true);
    type(P::w, "40");
    EXPECT_EQ(view.texts[P::h], "20.00");
    fields.enter(P::w);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"resize 5.000000mm 5.000000mm 40.000000mm 20.000000mm"}));
}

// Percent shows 100 in every field; W 50 mirrors to H 50, and enter scales 20 x 10 mm to 10 x 5
// mm, still written in millimetres.
TEST_F(PositionFixture, PercentShowsHundredsAndScalesTheSize) {
    fields.units_chosen(POSITION_PERCENT);
    EXPECT_EQ(view.shown(), (std::vector<std::string>{"100.00", "100.00", "100.00", "100.00"}));
    type(P::w, "50");
    EXPECT_EQ(view.texts[P::h], "50.00");
    fields.enter(P::w);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"resize 5.000000mm 5.000000mm 10.000000mm 5.000000mm"}));
}

TEST_F(PositionFixture, UnlockedSidesAreIndependentAndInchesSayIn) {
    // In inches, at 1000 units an inch, these bounds give x 1, y 2, w 2 and h 1.
    bounds = PositionFields::Bounds{1000, 2000, 3000, 3000};
    fields.units_chosen(2);
    // Unlocked, W 4 leaves H at 1.00, and enter on X reads X 0.5 and Y 2, while W and H stay at 2
    // and 1 because W was never entered.
    fields.lock_clicked();
    EXPECT_EQ(view.locked_icon, false);
    type(P::w, "4");
    EXPECT_EQ(view.texts[P::h], "1.00");
    type(P::x, "0.5");
    fields.enter(P::x);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"resize 0.500000in 2.000000in 2.000000in 1.000000in"}));
}

TEST_F(PositionFixture, TextThatIsNoNumberWritesNothing) {
    fields.update();
    // Each text is rejected by typed, so H keeps 10.00, and by enter, so no line is written.
    for (const char* text : {"", "abc", "4x", "nan", "inf", "1e999"}) {
        type(P::w, text);
        fields.enter(P::w);
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(view.texts[P::h], "10.00");
}

TEST_F(PositionFixture, NothingSelectedDisablesTheFieldsAndKeepsTheirText) {
    fields.update();
    bounds.reset();
    // This second update finds no bounds: the fields are disabled, and X still shows the 5.00 from
    // the first update.
    fields.update();
    EXPECT_EQ(view.enabled, false);
    EXPECT_EQ(view.texts[P::x], "5.00");
}

} // namespace
} // namespace vantrel::gui
