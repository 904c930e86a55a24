// The number fields as the toolkit shows them: a setting row of whole millimetres and a lone
// number field, each given a text as a user leaves it. What the rule refuses gives way to the
// old value with the reason under the field's tip; a decimal of millimetres shows its whole
// part.
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/number_field.h"
#include "gui/wx/windows/setting_controls.h"

#include <wx/frame.h>
#include <wx/tooltip.h>

namespace vantrel::gui::testing {
namespace {

class NumberFieldTest : public GuiFixture {
protected:
    void TearDown() override {
        if (frame_)
            frame_->Destroy();
        GuiFixture::TearDown();
    }
    // The field's text taken as when it loses the focus.
    static void leave(wxTextCtrl& field, const char* text) {
        field.ChangeValue(text);
        wxFocusEvent leaving(wxEVT_KILL_FOCUS, field.GetId());
        leaving.SetEventObject(&field);
        field.GetEventHandler()->ProcessEvent(leaving);
    }
    static std::string tip(wxWindow& window) {
        return window.GetToolTip() ? utf8(window.GetToolTipText()) : std::string();
    }
    wxFrame* frame_ = new wxFrame(nullptr, wxID_ANY, "numbers");
};

TEST_F(NumberFieldTest, ASettingRowKeepsItsValueAndSaysWhy) {
    SettingForm form({{.key = "bed_height",
                       .fallback = Value(std::int64_t{210}),
                       .kind = ControlKind::Integer,
                       .tooltip = "Height of the laser bed.",
                       .min = 1,
                       .max = 1000,
                       .cut_decimals = true}});
    SettingControls controls(frame_, form);
    form.bind(device.get());
    auto* field = dynamic_cast<wxTextCtrl*>(controls.control(0));
    ASSERT_TRUE(field);
    EXPECT_EQ(utf8(field->GetValue()), "210");
    leave(*field, "abc");
    EXPECT_EQ(utf8(field->GetValue()), "210");
    EXPECT_EQ(device->get_attr("bed_height"), Value(std::int64_t{210}));
    EXPECT_EQ(tip(*field),
              "Height of the laser bed.\n\"abc\" is not a number: the field keeps its value.");
    leave(*field, "310.7");
    EXPECT_EQ(utf8(field->GetValue()), "310");
    EXPECT_EQ(device->get_attr("bed_height"), Value(std::int64_t{310}));
    leave(*field, "400");
    EXPECT_EQ(device->get_attr("bed_height"), Value(std::int64_t{400}));
    EXPECT_EQ(tip(*field), "Height of the laser bed.");
}

TEST_F(NumberFieldTest, ALoneFieldTakesTheRuleAndTellsItsOwner) {
    auto* field = new NumberField(frame_, {.min = 1, .max = 63, .whole = true}, 4);
    field->set_tip("Dots per pixel");
    std::vector<double> taken;
    field->on_taken = [&](double step) { taken.push_back(step); };
    EXPECT_EQ(utf8(field->GetValue()), "4");
    for (const char* refused : {"", "abc", "-5", "99999999999999999999", "12.5"}) {
        SCOPED_TRACE(refused);
        leave(*field, refused);
        EXPECT_EQ(utf8(field->GetValue()), "4");
        EXPECT_EQ(field->number(), 4);
        EXPECT_NE(tip(*field), "Dots per pixel");
    }
    EXPECT_TRUE(taken.empty());
    // Left as shown, the field takes nothing.
    leave(*field, "4");
    EXPECT_TRUE(taken.empty());
    leave(*field, "8");
    EXPECT_EQ(taken, std::vector<double>{8});
    EXPECT_EQ(tip(*field), "Dots per pixel");
    field->ChangeValue("9");
    EXPECT_TRUE(field->commit());
    EXPECT_EQ(field->number(), 9);
}

} // namespace
} // namespace vantrel::gui::testing
