// Mirror alignment in three stages, each enabled by the previous one's "Finished" box; every
// test button queues one fixed job (gui/windows/alignment_tests.h) with the values shown now.
#include "gui/window_names.h"
#include "gui/windows/alignment_tests.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/spooler.h"

#include <wx/slider.h>
#include <wx/spinctrl.h>

namespace vantrel::gui {
namespace {

// Tooltip shared by the power boxes of both stages.
constexpr const char* POWER_TIP =
    "Heavily misaligned mirrors will need more power to see the line. Once you can see the "
    "line. Turn this down.";

// Builds the advice text, the vertical and horizontal stage rows and the confirmation row. Ticking
// a stage's Finished box enables the next stage, and every button queues its job with all five
// values shown at the moment of the press.
class AlignmentWindow final : public ToolWindow {
public:
    AlignmentWindow(Device&, const OpenArgs& args)
        : ToolWindow(window_names::Alignment, args) {
        auto* p = new wxPanel(frame());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* advice = new wxStaticText(
            p, wxID_ANY,
            tr("You are not centering. The misalignment increases over distance.") + "\n" +
                tr("Get the beam to hit the same point regardless of distance. (Usually not "
                   "the center)") +
                "\n" +
                tr("All beam points should overlap at exactly 1 point, when misalignment is "
                   "zero.") +
                "\n" +
                tr("The overlap point should be nearer to the close point. Aim for that. "
                   "Repeat."));
        advice->SetFont(wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                               false, "Segoe UI"));
        advice->Wrap(620);
        sizer->Add(advice, 0, wxALL, 2);

        // Vertical stage: the distance box starts at 180 mm, within stage_row's range of 10 to
        // 400.
        vertical_ = stage_row(p, sizer, "icons8_resize_vertical_50",
                              "Perform vertical near-far alignment test",
                              "Perform a vertical line alignment test", "Testing height in mm",
                              "How far down should we move to test?", 180,
                              "Vertical Alignment Finished", "We are done with vertical alignment.",
                              AlignmentTest::vertical_near_far, AlignmentTest::vertical_line);
        sizer->Add(new wxStaticText(p, wxID_ANY,
                                    tr("Get the movement of the beam going right to overlap. ")),
                   0, wxALL, 4);
        // The horizontal stage starts at 220 mm; its empty Finished tip means no tooltip is set.
        horizontal_ = stage_row(
            p, sizer, "icons8_resize_horizontal_50", "Perform horizontal near-far alignment test",
            "Perform horizontal line alignment test", "Testing width in mm",
            "How far right should we move to test?", 220, "Horizontal Alignment Finished", "",
            AlignmentTest::horizontal_near_far, AlignmentTest::horizontal_line);

        auto* square_row = new wxBoxSizer(wxHORIZONTAL);
        corners_ = test_button(p, "icons8_stop_50", "Perform 4 corners confirmation test", false,
                               AlignmentTest::four_corners);
        square_ = test_button(p, "icons8_stop_50", "Perform square confirmation test", true,
                              AlignmentTest::square);
        // The square test's power is a slider from 0 to 1000 starting at 200, unlike the stages'
        // spin boxes, which run from 10 to 500 and start at 180.
        square_power_ = new wxSlider(p, wxID_ANY, 200, 0, 1000, wxDefaultPosition, wxDefaultSize,
                                     wxSL_HORIZONTAL | wxSL_LABELS);
        square_row->Add(corners_, 0, wxALL, 2);
        square_row->Add(square_, 0, wxALL, 2);
        square_row->Add(square_power_, 1, wxALL | wxEXPAND, 2);
        sizer->Add(square_row, 0, wxEXPAND);
        p->SetSizer(sizer);

        // Ticking enables the horizontal row and unticking disables it; the corner and square
        // buttons are left as the horizontal box last set them.
        vertical_.finished->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            const bool on = vertical_.finished->GetValue();
            for (wxWindow* w : horizontal_.controls())
                w->Enable(on);
        });
        // The horizontal box gates both confirmation tests.
        horizontal_.finished->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            const bool on = horizontal_.finished->GetValue();
            corners_->Enable(on);
            square_->Enable(on);
        });
        // The handlers run only on a change, so the starting state is set here: only the vertical
        // row is usable.
        for (wxWindow* w : horizontal_.controls())
            w->Enable(false);
        corners_->Enable(false);
        square_->Enable(false);
    }

private:
    // One stage row's widgets, owned by the panel; controls() lists all five so that a whole row
    // can be enabled or disabled at once.
    struct Stage {
        wxButton* near_far = nullptr;
        wxButton* line = nullptr;
        wxSpinCtrl* distance = nullptr;
        wxSpinCtrl* power = nullptr;
        wxCheckBox* finished = nullptr;
        std::vector<wxWindow*> controls() const {
            return {near_far, line, distance, power, finished};
        }
    };

    // Builds one row of two test buttons, a distance box, a power box and a Finished box, adds it
    // to sizer and returns the widget pointers; the grey second button is the line test.
    Stage stage_row(wxWindow* p, wxSizer* sizer, const char* icon_name, const char* near_far_tip,
                    const char* line_tip, const char* distance_label, const char* distance_tip,
                    int distance, const char* finished_label, const char* finished_tip,
                    AlignmentTest near_far, AlignmentTest line) {
        Stage stage;
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        stage.near_far = test_button(p, icon_name, near_far_tip, false, near_far);
        stage.line = test_button(p, icon_name, line_tip, true, line);
        row->Add(stage.near_far, 0, wxALL, 2);
        row->Add(stage.line, 0, wxALL, 2);
        // Each call adds a spin box, with its label beneath it, as a column of the row; it
        // captures p and row by reference, so it is used only inside this call.
        auto spin = [&](int low, int high, int value, const char* label, const char* tip) {
            auto* column = new wxBoxSizer(wxVERTICAL);
            auto* box = new wxSpinCtrl(p, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, low, high, value);
            box->SetToolTip(tr(tip));
            column->Add(box, 0, wxEXPAND);
            column->Add(new wxStaticText(p, wxID_ANY, tr(label)), 0);
            row->Add(column, 0, wxALL, 2);
            return box;
        };
        stage.distance = spin(10, 400, distance, distance_label, distance_tip);
        // Every stage's power box runs from 10 to 500 and starts at 180.
        stage.power = spin(10, 500, 180, "Testing power", POWER_TIP);
        stage.finished = new wxCheckBox(p, wxID_ANY, tr(finished_label));
        // An empty tip leaves the box without a tooltip.
        if (*finished_tip)
            stage.finished->SetToolTip(tr(finished_tip));
        row->Add(stage.finished, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        sizer->Add(row, 0, wxEXPAND);
        return stage;
    }

    wxButton* test_button(wxWindow* p, const char* icon_name, const char* tip, bool grey,
                          AlignmentTest test) {
        auto* button = new wxButton(p, wxID_ANY, "", wxDefaultPosition, wxSize(50, 50));
        // The icon is optional: when find_icon finds nothing, the button stays blank at 50 x 50.
        if (const InvertibleIcon* picture = find_icon(icon_name))
            button->SetBitmap(picture->GetBitmap());
        if (grey)
            button->SetBackgroundColour(wxColour(128, 128, 128));
        button->SetToolTip(tr(tip));
        // The test is captured by value and inputs() is read on each press, so the job gets the
        // values shown at that moment, not those at build time.
        button->Bind(wxEVT_BUTTON, [this, test](wxCommandEvent&) {
            queue_alignment_test(spooler_of(owner()).get(), test, inputs());
        });
        return button;
    }

    // Every job gets all five values, whichever stage its button belongs to.
    AlignmentInputs inputs() const {
        AlignmentInputs in;
        in.vertical_mm = vertical_.distance->GetValue();
        in.horizontal_mm = horizontal_.distance->GetValue();
        in.vertical_power = vertical_.power->GetValue();
        in.horizontal_power = horizontal_.power->GetValue();
        in.square_power = square_power_->GetValue();
        return in;
    }

    Stage vertical_;
    Stage horizontal_;
    wxButton* corners_ = nullptr;
    wxButton* square_ = nullptr;
    wxSlider* square_power_ = nullptr;
};

} // namespace

// Factory that builds the window through make_window.
std::shared_ptr<Object> make_alignment_window(Device& d, const OpenArgs& a) {
    return make_window<AlignmentWindow>(d, a);
}

} // namespace vantrel::gui
