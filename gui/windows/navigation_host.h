#pragma once
// The navigation window's host on a device: its jog and pulse settings through the window's
// setting rows, the head position, the element store's selection, and its console.
#include "gui/windows/navigation_presenter.h"

#include <memory>

namespace vantrel {
class Device;
}
namespace vantrel::elements {
class Elemental;
}

namespace vantrel::gui {

class SettingForm;

class DeviceNavigationHost final : public NavigationHost {
public:
    // `jog` holds the row "navigate_jog" first.
    DeviceNavigationHost(Device& device, SettingForm& jog);

    double jog() const override;
    void set_jog(double distance) override;
    std::array<double, 2> head() const override;
    std::optional<std::array<double, 4>> selection_bounds() const override;
    std::optional<std::array<double, 2>> first_point() const override;
    std::optional<std::array<double, 6>> first_matrix() const override;
    bool has_emphasis() const override;
    void design_locked(bool locked) override { design_locked_ = locked; }
    void refresh_scene() override;
    void console(const std::string& line) override;

    bool is_design_locked() const { return design_locked_; }

private:
    Device& device_;
    SettingForm& jog_;
    std::shared_ptr<elements::Elemental> store_;
    bool design_locked_ = false;
};

} // namespace vantrel::gui
