/*
 * Test helpers that read a menu by its labels.
 */
#include "gui/menu/menu_spec.h"

namespace vantrel::gui {

std::vector<std::string> labels_of(const MenuSpec& spec) {
    std::vector<std::string> labels;
    for (const auto& item : spec)
        labels.push_back(item.label);
    return labels;
}

const MenuItem* find_item(const MenuSpec& spec, const std::vector<std::string>& path) {
    const MenuSpec* level = &spec;
    const MenuItem* found = nullptr;
    // Each label is matched at the current level, the last match winning; a miss or an empty path
    // gives null.
    for (const auto& label : path) {
        found = nullptr;
        for (const auto& item : *level)
            if (item.label == label)
                found = &item;
        if (!found)
            return nullptr;
        level = &found->items;
    }
    return found;
}

} // namespace vantrel::gui
