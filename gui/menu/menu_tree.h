#pragma once
// A pop-up menu as data: labels, kinds, checked marks and what each item does. The context
// menu's model builds it; the wx popup (gui/wx/frame/context_popup.h) shows it and runs the
// action of the item chosen, after the menu has closed.
#include <functional>
#include <string>
#include <vector>

namespace vantrel::gui {

enum class MenuKind { Normal, Radio, Submenu };

struct MenuItem {
    std::string label;
    MenuKind kind = MenuKind::Normal;
    bool checked = false;
    std::function<void()> action = {};
    std::vector<MenuItem> items = {}; // a submenu's entries
};

using MenuTree = std::vector<MenuItem>;

// The labels of the entries, in order.
std::vector<std::string> labels_of(const MenuTree& tree);
// The entry at that label path ({"Scale", "Scale 50%"}); null when there is none.
const MenuItem* find_item(const MenuTree& tree, const std::vector<std::string>& path);

} // namespace vantrel::gui
