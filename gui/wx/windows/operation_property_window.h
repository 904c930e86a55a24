#pragma once
// The operation window: the operation's rows in their boxes (SettingControls), the colour
// button, the kind choice, the advanced half and the raster preview. The rules are
// OperationProperty's (gui/windows/operation_property.h); this only shows and reports.
#include "gui/windows/operation_property.h"
#include "gui/wx/windows/setting_controls.h"
#include "gui/wx/windows/tool_window.h"

#include <memory>
#include <vector>

class wxButton;
class wxChoice;
class wxPanel;

namespace vantrel::gui {

class OperationPropertyWindow final : public ToolWindow, private OperationPropertyView {
public:
    OperationPropertyWindow(Device& device, const OpenArgs& args);
    ~OperationPropertyWindow() override;

    // Edits the operation of the new arguments.
    void restore(const OpenArgs& args) override;

    OperationProperty& presenter() { return *presenter_; }
    // The control of a row; null when no box has the key.
    wxWindow* control(std::string_view key) const;
    wxChoice* kind_choice() const { return kind_; }
    wxWindow* raster_box() const { return raster_panel_; }
    wxWindow* advanced_box() const { return advanced_panel_; }

private:
    void on_open(Channel& channel) override;
    void build();
    wxPanel* add_box(wxWindow* parent, wxSizer* sizer, const char* title,
                     const std::vector<wxWindow*>& before = {});
    void paint_preview();
    // The frame at `size_`, taller when the shown rows need more.
    void fit_frame();

    // OperationPropertyView
    void show_kind(int index) override;
    void show_kind_effects(const KindEffects& effects) override;
    void show_colour(std::optional<geom::Color> colour) override;
    void show_advanced(bool shown, FrameSize size) override;
    void enable_acceleration(bool enabled) override;
    void enable_passes(bool enabled) override;
    void redraw_preview() override;

    elements::OperationPtr initial_;
    std::unique_ptr<OperationProperty> presenter_;
    std::vector<std::unique_ptr<SettingControls>> controls_;
    wxButton* colour_ = nullptr;
    wxChoice* kind_ = nullptr;
    wxPanel* raster_panel_ = nullptr;
    wxPanel* advanced_panel_ = nullptr;
    wxPanel* preview_ = nullptr;
    KindEffects effects_;
    bool acceleration_ = false;
    bool passes_ = false;
    FrameSize size_ = operation_frame_size(false);
};

} // namespace vantrel::gui
