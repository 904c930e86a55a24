/*
 * Wraps several titled setting forms so that a window can bind, refill and edit them as one. Each
 * call either runs over every box or finds the first form that has the key and hands the row to
 * it.
 */
#include "gui/windows/setting_boxes.h"

#include <stdexcept>

namespace vantrel::gui {

SettingBoxes::SettingBoxes(Spec boxes) {
    // Boxes are appended in spec order. The deque keeps earlier boxes in place as later ones are
    // added.
    for (auto& [title, rows] : boxes)
        boxes_.push_back({std::move(title), SettingForm(std::move(rows))});
}

SettingBox& SettingBoxes::box(std::string_view title) {
    for (auto& b : boxes_)
        if (b.title == title)
            return b;
    // Box titles are matched exactly, and the first match wins.
    throw std::out_of_range("no setting box " + std::string(title));
}

void SettingBoxes::bind(Reflectable* target) {
    for (auto& b : boxes_)
        b.form.bind(target);
}

void SettingBoxes::refill() {
    for (auto& b : boxes_)
        b.form.refill();
}

SettingBoxes::Found SettingBoxes::find(std::string_view key) {
    for (auto& b : boxes_)
        if (auto row = b.form.row_of(key))
            return {b.form, *row};
    throw std::out_of_range("no setting row " + std::string(key));
}

Value SettingBoxes::value(std::string_view key) {
    auto found = find(key);
    return found.form.value(found.row);
}

bool SettingBoxes::edit(std::string_view key, const Value& value) {
    auto found = find(key);
    return found.form.edit(found.row, value);
}

bool SettingBoxes::edit_text(std::string_view key, const std::string& text) {
    auto found = find(key);
    return found.form.edit_text(found.row, text);
}

bool SettingBoxes::edit_choice(std::string_view key, int index) {
    auto found = find(key);
    return found.form.edit_choice(found.row, index);
}

} // namespace vantrel::gui
