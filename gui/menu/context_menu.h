#pragma once
// The one pop-up menu of the project tree and the scene's selection: built per node kind,
// most items writing console lines, the others changing the store and asking for a rebuild.
//
// A menu may outlive the tree it was built from (a rebuild can run while it is open), so its
// actions hold the objects themselves, never nodes, and act only on objects the store still
// lists.
#include "gui/menu/menu_host.h"
#include "gui/menu/menu_tree.h"
#include "gui/tree/root_node.h"

#include <cstdint>
#include <functional>
#include <random>

namespace vantrel::gui {

class ContextMenuModel {
public:
    ContextMenuModel(RootNode& tree, MenuHost& host, std::uint32_t seed = std::random_device{}());

    void set_translator(std::function<std::string(const std::string&)> translate) {
        translate_ = std::move(translate);
    }

    // Empty for nothing and for the root. Called under the model lock or takes it.
    MenuTree create_menu(const Node* node);
    // The scene's selection: the element's "Elements" node; empty when it has none.
    MenuTree create_menu(const elements::ElementPtr& element);

private:
    struct Context;
    void operation_items(MenuTree& menu, const Context& context);
    void element_items(MenuTree& menu, const Context& context);
    void image_items(MenuTree& menu, const Context& context);
    void branch_items(MenuTree& menu, const Context& context);
    std::string tr(const char* text) const { return translate_ ? translate_(text) : text; }

    RootNode& tree_;
    MenuHost& host_;
    // Shared with the actions, which may run after this model is gone.
    std::shared_ptr<std::mt19937> random_;
    std::function<std::string(const std::string&)> translate_;
};

} // namespace vantrel::gui
