#pragma once
// A SettingFormView for tests: what each row shows now, and whether the form is enabled.
#include "gui/windows/setting_form.h"

#include <map>

namespace vantrel::gui::testing {

class RecordingFormView final : public SettingFormView {
public:
    void show(std::size_t row, const Value& value) override { shown[row] = value; }
    void set_enabled(bool on) override { enabled = on; }

    std::map<std::size_t, Value> shown;
    bool enabled = false;
};

} // namespace vantrel::gui::testing
