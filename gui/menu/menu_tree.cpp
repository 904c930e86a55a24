/*
 * Reads a MenuTree: the labels of its top level in order, and the item reached by walking a path
 * of labels down one submenu level per label.
 */
#include "gui/menu/menu_tree.h"

namespace vantrel::gui {

std::vector<std::string> labels_of(const MenuTree& tree) {
    std::vector<std::string> labels;
    for (const auto& item : tree)
        labels.push_back(item.label);
    return labels;
}

const MenuItem* find_item(const MenuTree& tree, const std::vector<std::string>& path) {
    const MenuTree* level = &tree;
    const MenuItem* found = nullptr;
    for (const auto& label : path) {
        found = nullptr;
        // Each match overwrites found, so with duplicate labels the last one wins; an empty path
        // returns null, since found starts null and the loop never runs.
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
