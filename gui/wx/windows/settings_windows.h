#pragma once
// The settings, rotary and preferences windows: row boxes of SettingControls bound to the
// window's device (and the kernel), with the few controls of their own the rules need. The
// rules are in gui/windows/settings_presenters.h.
#include "gui/windows/settings_presenters.h"
#include "gui/wx/windows/setting_controls.h"
#include "gui/wx/windows/tool_window.h"

#include <memory>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxSizer;

namespace vantrel::gui {

// Builds a titled box of a form's controls on `parent` into `sizer`.
std::unique_ptr<SettingControls> boxed_controls(wxWindow* parent, wxSizer* sizer, SettingBox& box,
                                                int proportion = 0);

class SettingsWindow final : public ToolWindow, private SettingsView {
public:
    SettingsWindow(Device& device, const OpenArgs& args);
    ~SettingsWindow() override;

    SettingsPresenter& presenter() { return presenter_; }
    wxChoice* svg_list() const { return svg_; }

private:
    void on_open(Channel& channel) override;
    void select_svg_entry(int entry) override;

    SettingsPresenter presenter_;
    std::vector<std::unique_ptr<SettingControls>> controls_;
    wxChoice* svg_ = nullptr;
};

class RotarySettings final : public ToolWindow, private RotaryView {
public:
    RotarySettings(Device& device, const OpenArgs& args);
    ~RotarySettings() override;

    RotaryPresenter& presenter() { return presenter_; }
    wxWindow* control(std::string_view key) const;

private:
    void on_open(Channel& channel) override;
    void enable_scales(bool enabled) override;

    RotaryPresenter presenter_;
    std::unique_ptr<SettingControls> controls_;
    bool scales_ = false;
};

class PreferencesWindow final : public ToolWindow {
public:
    PreferencesWindow(Device& device, const OpenArgs& args);
    ~PreferencesWindow() override;

    PreferencesPresenter& presenter() { return presenter_; }

private:
    void on_open(Channel& channel) override;

    PreferencesPresenter presenter_;
    std::vector<std::unique_ptr<SettingControls>> controls_;
};

} // namespace vantrel::gui
