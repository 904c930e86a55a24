#pragma once
// A window's setting rows in titled boxes ("Raster", "Bed Dimensions"): each box is a form of
// its own, so the frame lays it out, shows or hides it as one, and every form is bound to the
// same target. Rows are found by key across the boxes.
#include "gui/windows/setting_form.h"

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::gui {

struct SettingBox {
    std::string title;
    SettingForm form;
};

class SettingBoxes {
public:
    using Spec = std::vector<std::pair<std::string, std::vector<SettingRow>>>;
    explicit SettingBoxes(Spec boxes);

    std::size_t size() const { return boxes_.size(); }
    // Boxes keep their place, so a frame may keep references to their forms.
    SettingBox& box(std::size_t index) { return boxes_.at(index); }
    SettingBox& box(std::string_view title);

    void bind(Reflectable* target);
    void refill();

    struct Found {
        SettingForm& form;
        std::size_t row;
    };
    // The row of that key; throws std::out_of_range for a key no box has.
    Found find(std::string_view key);
    Value value(std::string_view key);
    bool edit(std::string_view key, const Value& value);
    bool edit_text(std::string_view key, const std::string& text);
    bool edit_choice(std::string_view key, int index);

private:
    std::deque<SettingBox> boxes_;
};

} // namespace vantrel::gui
