#pragma once
// The project tree's model: the element store shown under a hidden root "Project" in three
// branches, "Operations" (each live operation with its elements), "Elements" and "Files" (each
// loaded file with its elements). Every rebuild throws away all nodes and makes them anew from
// the store; changes the tree makes go into the store, after which it asks for a rebuild.
//
// Every object has its node, but the control gets items only for what it shows: a parent's
// first page of children, the next page once the last item made is seen (show_more). A branch
// of 100,000 elements costs the control a page of items, each with its icon, and the rest only
// the model's nodes; an item made later takes its colours and selection as it is made.
//
// All of it runs on the GUI thread, and every call that reads the store takes the model lock.
#include "gui/tree/node.h"
#include "gui/tree/tree_host.h"
#include "gui/tree/tree_view.h"
#include "kernel/elements/elemental.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vantrel::gui {

// An object, so the device can hold it as its `root` while the main frame is open.
class RootNode final : public Object {
public:
    RootNode(TreeView& view, elements::Elemental& store, TreeHost& host);
    RootNode(const RootNode&) = delete;
    RootNode& operator=(const RootNode&) = delete;
    std::string repr() const override { return "RootNode()"; }

    // The branch names go through it (the toolkit's translation); unset, they stay English.
    void set_translator(std::function<std::string(const std::string&)> translate) {
        translate_ = std::move(translate);
    }

    // Icons are left out altogether while `icons` is false (DRAW_MODE_ICONS).
    void rebuild_tree(bool icons = true);
    // The same in steps, so that a large design never holds the GUI thread for long: the
    // start makes the branches, operations and files, and each continue_rebuild adds up to
    // `count` element nodes, answering true once the tree is whole. Each step reads the
    // store's lists as they are then, where the last one stopped: a store changed meanwhile
    // gives a tree that refresh_if_current no longer takes for the store's.
    void start_rebuild(bool icons = true);
    bool continue_rebuild(std::size_t count);
    bool rebuilding() const { return filling_; }
    // A rebuild is under way and the store still holds what it started from (the same
    // objects in the same branches and order): starting again would make the same tree.
    bool rebuilding_current();
    // The store still holds what the tree shows or is being filled with, and icons are shown
    // as asked: the items made take their objects' texts, colours and icons again, and the
    // answer is true. Else false, and nothing changed.
    bool refresh_if_current(bool icons);
    // Backgrounds from the flags: yellow highlighted, else cyan emphasized, else red selected.
    void refresh_tree();
    // Text and colour again for every node of the object; an object without nodes is ignored.
    void on_element_update(const void* identity);

    // The control's selection changed: the selected items' objects become the design's
    // selection (a branch's or operation's members emphasized), unless the tree itself is
    // changing the control's selection.
    void on_selection_changed();
    // The control's selection from the design's: each element's "Elements" node follows its
    // selected flag. An element without a node asks for a rebuild instead.
    void select_in_tree_by_selected();
    // A right click: the clicked node becomes the selection unless it already shows an
    // emphasized element or operation, so the menu acts on what was clicked.
    void select_for_menu(Node& node);

    void activated_node(const Node* node);
    void activate_selected_node();
    void activated_object(const NodeObject& object);

    // Begin drag: false (refused) for the root, branches and file nodes.
    bool begin_drag(TreeItem item);
    // End drag on the item: the store changes by the drop table and a rebuild is asked for;
    // false when nothing happened.
    bool end_drag(TreeItem target);

    // Children made per page; at least 1 and at most a million (the nodes count pages in 32 bits).
    void set_page(std::size_t page) {
        page_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(page, 1, 1'000'000));
    }
    // The nodes shown with some of their children still without items.
    std::vector<Node*> partly_shown() const;
    // Items for the next page of the node's children; false when it had them all.
    bool show_more(Node& parent);
    // The labels of every node below the root, depth first, made or not.
    std::vector<std::string> labels() const;

    Node* node_of(TreeItem item) const;
    // Every node that shows the object; empty (false) when none.
    NodeChain nodes_of(const void* identity) const;
    Node& root() { return *root_; }
    Node& operations_branch() { return *node_operations_; }
    Node& elements_branch() { return *node_elements_; }
    Node& files_branch() { return *node_files_; }
    // The "Elements" node of an element; null when it has none.
    Node* element_node(const elements::Element& element) const;

    elements::Elemental& store() const { return store_; }
    TreeView& view() const { return view_; }
    TreeHost& host() const { return host_; }
    std::size_t node_count() const { return node_count_; }

private:
    Node& add_node(Node* parent, NodeType type, NodeObject object, const std::string& text);
    void make_item(Node& node);
    void build_element(Node& parent, NodeType type, const elements::ElementPtr& element);
    std::string text_of(const Node& node) const;
    void colour_item(const Node& node);
    void icon_item(const Node& node);
    void refresh_from(const Node& node);
    static std::optional<TreeColour> background_of(const Node& node);
    std::string translate(const char* text) const { return translate_ ? translate_(text) : text; }

    TreeView& view_;
    elements::Elemental& store_;
    TreeHost& host_;
    // Nodes stay where they are as more come: they are made in blocks of `node_block` that
    // are never moved and are reused by the next rebuild (a deque of nodes this size would
    // allocate for every second node).
    static constexpr std::size_t node_block = 512;
    Node& new_node();
    void clear_nodes();
    std::vector<std::unique_ptr<Node[]>> node_blocks_;
    std::size_t node_count_ = 0;
    // The first node of each object; the rest follow along next_same. A vector per object
    // would cost a large design some 48 bytes more for each element.
    std::unordered_map<const void*, Node*> tree_lookup_;
    std::unordered_map<TreeItem, Node*> by_item_;
    Node* root_ = nullptr;
    Node* node_operations_ = nullptr;
    Node* node_elements_ = nullptr;
    Node* node_files_ = nullptr;
    Node* dragging_ = nullptr;
    bool icons_ = true;
    std::uint32_t page_ = 200;
    bool do_not_select_ = false;
    std::function<std::string(const std::string&)> translate_;
    // The nodes with items, in the order made.
    std::vector<Node*> made_;
    // Which objects the branches hold and in what order (FNV-1a over addresses and names).
    struct Fingerprint {
        std::size_t value = 1469598103934665603u;
        void mix(const void* p) {
            value = (value ^ reinterpret_cast<std::uintptr_t>(p)) * 1099511628211u;
        }
        void mix(const std::string& name) {
            value = (value ^ std::hash<std::string>{}(name)) * 1099511628211u;
        }
    };
    std::size_t store_fingerprint() const;
    // Where a rebuild's steps are: the operations' elements, the elements, the files' elements,
    // each list as the store holds it at the step.
    struct FillCursor {
        enum Stage { operations, elements, files, done } stage = operations;
        std::size_t source = 0;   // the operation or file among its branch's children
        std::size_t position = 0; // in the source's list
        bool entered = false;     // the source itself is in the fingerprint
    };
    // The list the cursor is in and the node its elements go under, moving past the lists
    // done; null once all are.
    const std::vector<elements::ElementPtr>* fill_source(Node*& parent, NodeType& type);
    FillCursor fill_;
    Fingerprint filled_;
    bool filling_ = false;
    // The store's at the start of a rebuild, what the tree holds once it is whole.
    std::size_t fingerprint_ = 0;
};

} // namespace vantrel::gui
