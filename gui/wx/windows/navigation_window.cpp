// Jogs and moves the head and nudges or transforms the selection, all through console lines
// (gui/windows/navigation_commands.h); the frame wires its buttons to that table.
#include "gui/echo_guard.h"
#include "gui/window_names.h"
#include "gui/windows/navigation_host.h"
#include "gui/windows/navigation_presenter.h"
#include "gui/windows/setting_rows.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/number_field.h"
#include "gui/wx/windows/setting_controls.h"
#include "gui/wx/windows/tool_window.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/elements/elemental.h"

#include <map>
#include <wx/spinctrl.h>

namespace vantrel::gui {
namespace {

using B = NavButton;

// The pads in rows of three; `std::nullopt` is an empty cell.
struct PadCell {
    // An empty `button` makes `pad` add a spacer. The icon is looked up with `find_icon`, and a
    // name it does not find leaves the button without a bitmap.
    std::optional<NavButton> button;
    const char* icon;
};
// Read row by row into a three-column grid, so these twelve cells make four rows: the eight
// directions around home, then unlock, a gap and lock.
const std::vector<PadCell> JOG_PAD = {
    {B::up_left, "icons8_up_left_50"},
    {B::up, "icons8_up_50"},
    {B::up_right, "icons8_up_right_50"},
    {B::left, "icons8_left_50"},
    {B::home, "icons8_home_filled_50"},
    {B::right, "icons8_right_50"},
    {B::down_left, "icons8_down_left_50"},
    {B::down, "icons8_down_50"},
    {B::down_right, "icons8_down_right_50"},
    {B::unlock, "icons8_padlock_50"},
    {std::nullopt, ""},
    {B::lock, "icons8_lock_50"},
};
// Also four rows of three: corner aligns at the corners, drags on the edges and centre in the
// middle, with the first-position and two trace buttons below.
const std::vector<PadCell> ALIGN_PAD = {
    {B::align_top_left, "icon_corner1"},
    {B::drag_up, "icons8up"},
    {B::align_top_right, "icon_corner2"},
    {B::drag_left, "icons8_left"},
    {B::align_center, "icons8_center_of_gravity_50"},
    {B::drag_right, "icons8_right"},
    {B::align_bottom_left, "icon_corner4"},
    {B::drag_down, "icons8_down"},
    {B::align_bottom_right, "icon_corner3"},
    {B::first_position, "icons8_place_marker_50"},
    {B::trace_hull, "icons8_pentagon_50"},
    {B::trace_quick, "icons8_pentagon_square_50"},
};
// Three rows of three: the translates sit on the edges, reset in the middle, and the scales and
// rotations in the corners.
const std::vector<PadCell> TRANSFORM_PAD = {
    {B::scale_down, "icons8_compress_50"},    {B::translate_up, "icons8_up_50"},
    {B::scale_up, "icons8_enlarge_50"},       {B::translate_left, "icons8_left_50"},
    {B::reset, "icons8_delete_50"},           {B::translate_right, "icons8_right_50"},
    {B::rotate_ccw, "icons8_rotate_left_50"}, {B::translate_down, "icons8_down_50"},
    {B::rotate_cw, "icons8_rotate_right_50"},
};

// Indexed by matrix component in the order a, b, c, d, e, f, the same order `matrix_`,
// `show_matrix` and `matrix_texts_now` use.
constexpr std::array<const char*, 6> MATRIX_TIPS = {
    "Transform: Scale X", "Transform: Skew X",      "Transform: Skew Y",
    "Transform: Scale Y", "Transform: Translate X", "Transform: Translate Y"};

// The presenter decides what is enabled and what runs, through `host_`. This class only builds the
// widgets, forwards presses and edits to it, and shows what it is told as both its view and the
// jog form's view.
class NavigationWindow final : public ToolWindow, private NavigationView, private SettingFormView {
public:
    // Members are built in declaration order, so `jog_form_` exists before `host_` takes it and
    // `host_` exists before `presenter_` takes it.
    NavigationWindow(Device& device, const OpenArgs& args)
        : ToolWindow(window_names::Navigation, args)
        , host_(device, jog_form_)
        , presenter_(*this, host_) {
        build();
    }

    // Named for the end-to-end tests, which press buttons by their position.
    wxButton* button(NavButton b) const { return buttons_.at(b); }

private:
    void build() {
        auto* p = new wxPanel(frame());
        panel_ = p;
        auto* sizer = new wxBoxSizer(wxVERTICAL);

        auto* jog_box = new wxStaticBoxSizer(wxHORIZONTAL, p, tr("Jog Distance"));
        // These four arrays match `JOG_UNITS` index for index. Each maximum is the same 10 inches
        // in its unit: 10000 mils, 254 mm, 25.4 cm.
        constexpr std::array<const char*, 4> units = {"mils", " mm", "cm", "inch"};
        constexpr std::array<const char*, 4> tips = {
            "Set Jog Distance in mils (1/1000th of an inch)", "Set Jog Distance in mm",
            "Set Jog Distance in cm", "Set Jog Distance in inch"};
        constexpr std::array<double, 4> maxima = {10000, 254, 25.4, 10};
        constexpr std::array<int, 4> digits = {1, 6, 6, 6};
        for (std::size_t i = 0; i < 4; ++i) {
            auto* column = new wxBoxSizer(wxVERTICAL);
            // Typed and read by the number fields' rule: a blank or a word keeps the distance.
            jog_[i] = new NumberField(p, {.min = 0, .max = maxima[i]}, 0, digits[i]);
            jog_[i]->SetMinSize(wxSize(90, -1));
            jog_[i]->set_tip(tr(tips[i]));
            column->Add(jog_[i], 0, wxEXPAND);
            column->Add(new wxStaticText(p, wxID_ANY, tr(units[i])), 0, wxALIGN_CENTER);
            jog_box->Add(column, 1, wxALL, 2);
            // `i` is captured by value so each box reports in its own unit. While `show_jog` holds
            // `filling_` set, a taken value is not passed on.
            jog_[i]->on_taken = [this, i](double value) {
                if (!filling_)
                    presenter_.jog_changed(JOG_UNITS[i], value);
            };
        }
        sizer->Add(jog_box, 0, wxEXPAND | wxALL, 2);

        auto* pads = new wxBoxSizer(wxHORIZONTAL);
        pads->Add(pad(JOG_PAD), 0, wxALL, 2);
        pads->Add(pad(ALIGN_PAD), 0, wxALL, 2);
        pads->Add(pad(TRANSFORM_PAD), 0, wxALL, 2);
        auto* matrix = new wxFlexGridSizer(2, 3, 2, 2);
        // a over c, b over d, e over f
        for (std::size_t i : {0, 2, 4, 1, 3, 5}) {
            // Indices 0 and 3 are a and d, so the six fields start as the identity matrix.
            matrix_[i] = new wxTextCtrl(p, wxID_ANY, i == 0 || i == 3 ? "1.000000" : "0.000000",
                                        wxDefaultPosition, wxSize(86, -1), wxTE_PROCESS_ENTER);
            matrix_[i]->SetToolTip(tr(MATRIX_TIPS[i]));
            // Enter in any field sends all six texts as they stand at that moment.
            matrix_[i]->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
                presenter_.matrix_entered(matrix_texts_now());
            });
        }
        // Filling two rows of three in this order puts a, b and e on top and c, d and f below,
        // giving the columns the comment above names.
        for (std::size_t i : {0, 1, 4, 2, 3, 5})
            matrix->Add(matrix_[i]);
        pads->Add(matrix, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        sizer->Add(pads, 0);

        auto* lower = new wxBoxSizer(wxHORIZONTAL);
        auto* pulse_box = new wxStaticBoxSizer(wxHORIZONTAL, p, tr("Short Pulse"));
        pulse_box->Add(make_button(p, B::pulse, "icons8_laser_beam_52"), 0, wxALL, 2);
        pulse_controls_ = std::make_unique<SettingControls>(p, pulse_form_);
        pulse_box->Add(pulse_controls_->sizer(), 0, wxALIGN_CENTER_VERTICAL);
        lower->Add(pulse_box, 0, wxALL, 2);
        auto* move_box = new wxStaticBoxSizer(wxHORIZONTAL, p, tr("Move To"));
        move_box->Add(make_button(p, B::move_to, "icons8_place_marker_50"), 0, wxALL, 2);
        // Each tuple carries a pointer to the member it fills, so one loop builds both the X and
        // the Y field.
        for (auto [field, label, tip] :
             {std::tuple{&move_x_, "X:", "Set X value for the Move To"},
              std::tuple{&move_y_, "Y:", "Set Y value for the Move To"}}) {
            move_box->Add(new wxStaticText(p, wxID_ANY, tr(label)), 0, wxALIGN_CENTER_VERTICAL);
            *field = new wxTextCtrl(p, wxID_ANY, "0", wxDefaultPosition, wxSize(70, -1));
            (*field)->SetToolTip(tr(tip));
            move_box->Add(*field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        }
        lower->Add(move_box, 0, wxALL, 2);
        sizer->Add(lower, 0);
        p->SetSizer(sizer);
        // The table's size is the least; boxes wider here than the size allows are not cut.
        wxSize size = frame()->GetClientSize();
        // For example, a 300×200 client size and a 350×180 sizer minimum give 350×200.
        size.IncTo(sizer->GetMinSize());
        frame()->SetClientSize(size);
    }

    wxSizer* pad(const std::vector<PadCell>& cells) {
        // The row count is the cell count divided by three: 12 cells give 4 rows and 9 give 3.
        auto* grid = new wxGridSizer(static_cast<int>(cells.size() / 3), 3, 0, 0);
        for (const auto& cell : cells) {
            if (cell.button)
                grid->Add(make_button(panel_, *cell.button, cell.icon));
            else
                grid->AddSpacer(0);
        }
        return grid;
    }

    wxButton* make_button(wxWindow* parent, NavButton b, const char* icon_name) {
        auto* button =
            new wxButton(parent, wxID_ANY, "", wxDefaultPosition, wxSize(44, 44), wxBU_EXACTFIT);
        // An icon that is not found leaves an empty 44×44 button, with only its tooltip if it has
        // one.
        if (const InvertibleIcon* picture = find_icon(icon_name))
            button->SetBitmap(picture->GetBitmap());
        const auto tooltip = navigation_button(b).tooltip;
        if (!tooltip.empty())
            button->SetToolTip(tr(std::string(tooltip).c_str()));
        // The map entry lets `button()` and `set_button_enabled` reach this button. A later button
        // with the same `NavButton` would replace it there.
        button->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) { presenter_.press(b); });
        buttons_[b] = button;
        return button;
    }

    // Both forms get the device, and the jog form gets its view, before the presenter starts. The
    // two listeners then pass emphasis and position changes on to the presenter.
    void on_open(Channel&) override {
        Device& device = owner();
        jog_form_.set_view(this);
        jog_form_.bind(&device);
        pulse_form_.bind(&device);
        presenter_.start();
        listeners().listen(device.device_root(), elements::SIGNAL_EMPHASIZED,
                           [this](const SignalArgs&) { presenter_.emphasis_changed(); });
        listeners().listen(device, "interpreter;position",
                           [this](const SignalArgs&) { presenter_.position_changed(); });
        frame()->SetFocus();
    }

    std::array<std::string, 6> matrix_texts_now() const {
        std::array<std::string, 6> texts;
        for (std::size_t i = 0; i < 6; ++i)
            texts[i] = utf8(matrix_[i]->GetValue());
        return texts;
    }

    // --- SettingFormView of the jog row: the four boxes show the one distance ---
    void show(std::size_t, const Value& value) override {
        show_jog(jog_boxes(value.to_real().value_or(0.0)));
    }
    void set_enabled(bool enabled) override {
        for (auto* box : jog_)
            box->Enable(enabled);
    }

    // --- NavigationView ---
    void set_button_enabled(NavButton b, bool enabled) override {
        // A button that was never built is skipped rather than treated as an error.
        if (auto found = buttons_.find(b); found != buttons_.end())
            found->second->Enable(enabled);
    }
    void set_matrix_enabled(bool enabled) override {
        for (auto* field : matrix_)
            field->Enable(enabled);
    }
    void show_matrix(const std::array<std::string, 6>& texts) override {
        // `ChangeValue` sends no text event, and Enter alone triggers `matrix_entered`, so showing
        // the texts never sends them back.
        for (std::size_t i = 0; i < 6; ++i)
            matrix_[i]->ChangeValue(wx_text(texts[i]));
    }
    void show_jog(const std::array<double, 4>& boxes) override {
        // Setting a box must not count as the user's jog change.
        EchoGuard filling(filling_);
        for (std::size_t i = 0; i < 4; ++i)
            jog_[i]->show_number(boxes[i]);
    }
    void show_position(const std::string& x, const std::string& y) override {
        move_x_->ChangeValue(wx_text(x));
        move_y_->ChangeValue(wx_text(y));
    }
    std::string move_x() const override { return utf8(move_x_->GetValue()); }
    std::string move_y() const override { return utf8(move_y_->GetValue()); }
    double pulse() const override {
        // A pulse value that is not a real gives the navigate-pulse setting's fallback.
        return pulse_form_.value(0).to_real().value_or(window_settings::navigate_pulse.fallback);
    }

    SettingForm jog_form_{navigation_jog_rows()};
    SettingForm pulse_form_{navigation_pulse_rows()};
    DeviceNavigationHost host_;
    NavigationPresenter presenter_;
    std::unique_ptr<SettingControls> pulse_controls_;
    wxPanel* panel_ = nullptr;
    std::map<NavButton, wxButton*> buttons_;
    std::array<NumberField*, 4> jog_{};
    std::array<wxTextCtrl*, 6> matrix_{};
    wxTextCtrl* move_x_ = nullptr;
    wxTextCtrl* move_y_ = nullptr;
    // Set only inside `show_jog`, through `EchoGuard`.
    bool filling_ = false;
};

} // namespace

std::shared_ptr<Object> make_navigation_window(Device& d, const OpenArgs& a) {
    return make_window<NavigationWindow>(d, a);
}

} // namespace vantrel::gui
