/*
 * Builds and keeps the project tree: a RootNode turns the store's operations, elements and files
 * into Nodes and mirrors them as items in a TreeView. start_rebuild lays down the root, the three
 * branches, the operations and the files at once; continue_rebuild then adds element nodes a
 * bounded number at a time, steered by the cursor in fill_source, until the fill ends and the
 * selection is restored. Nodes live in blocks reused across rebuilds; tree_lookup_ maps an
 * object's address to its chain of nodes and by_item_ maps control items back to nodes. Items are
 * made a page of children at a time, and made_ lists every node with an item, so refreshes touch
 * only those.
 */
#include "gui/tree/root_node.h"

#include "gui/echo_guard.h"
#include "gui/tree/tree_drop.h"
#include "gui/tree/tree_icons.h"
#include "gui/window_names.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>

namespace vantrel::gui {
namespace {

using elements::ElementPtr;
using elements::Item;
using elements::OperationPtr;

// Gives the colour as 0xRRGGBB with alpha dropped: an argb of 0xFF102030 gives 0x102030; no
// colour, or one without a value, gives none.
std::optional<TreeColour> rgb_of(const std::optional<geom::Color>& colour) {
    if (!colour || !colour->has_value())
        return std::nullopt;
    return colour->argb() & 0xFFFFFF;
}

// Raster and Image operations get the direction icon; every other operation gets the laser beam.
const char* operation_icon(const elements::LaserOperation& op) {
    return op.operation == "Raster" || op.operation == "Image" ? "icons8_direction_20"
                                                               : "icons8_laser_beam_20";
}

} // namespace

RootNode::RootNode(TreeView& view, elements::Elemental& store, TreeHost& host)
    : view_(view)
    , store_(store)
    , host_(host) {}

// Hands out the next slot in block order and adds a block only when the count reaches the end of
// the last one. Blocks never move when the vector of them grows, so Node pointers held in lookups
// and child lists stay valid as more nodes are added.
Node& RootNode::new_node() {
    const std::size_t block = node_count_ / node_block;
    if (block == node_blocks_.size())
        node_blocks_.push_back(std::make_unique<Node[]>(node_block));
    return node_blocks_[block][node_count_++ % node_block];
}

void RootNode::clear_nodes() {
    // The blocks the last tree used are kept for the next one, their nodes reset in place
    // (fresh blocks would cost their pages again at every rebuild); any beyond are let go, so
    // a tree that shrinks gives its memory back at the rebuild after.
    const std::size_t used = (node_count_ + node_block - 1) / node_block;
    if (node_blocks_.size() > used)
        node_blocks_.resize(used);
    // Resetting a slot drops its shared object, text and child list, so the store's objects are
    // let go here rather than when the slot is next reused.
    for (std::size_t i = 0; i < node_count_; ++i)
        node_blocks_[i / node_block][i % node_block] = Node{};
    node_count_ = 0;
}

// Takes a slot, links it under its parent and into its object's chain, and makes its item at once
// when the parent has one and this child falls inside the parent's wanted page. With page_ at 100,
// children 1 to 100 get items as they come; the 101st finds shown() at 100, not below wanted(),
// and waits for show_more. The root has no parent and always gets its item.
Node& RootNode::add_node(Node* parent, NodeType type, NodeObject object, const std::string& text) {
    Node& node = new_node();
    node.parent = parent;
    node.object = std::move(object);
    node.type = type;
    node.name = text;
    if (parent) {
        // A parent's first page is the page size as its first child comes.
        if (parent->children.empty() && parent->children.wanted() == 0)
            parent->children.set_wanted(page_);
        parent->children.push_back(&node);
    }
    if (const void* id = node.identity()) {
        // Appended at the chain's end (an element mostly has three nodes), so the nodes of an
        // object come in the order made.
        auto [at, first] = tree_lookup_.try_emplace(id, &node);
        if (!first) {
            Node* last = at->second;
            while (last->next_same)
                last = last->next_same;
            last->next_same = &node;
        }
    }
    // Children come in order, so the ones with items stay the first ones.
    if (!parent || (parent->item && parent->children.shown() + 1 == parent->children.size() &&
                    parent->children.shown() < parent->children.wanted()))
        make_item(node);
    return node;
}

// Fixes the node's text now, appends its item after the parent's last and counts it in shown().
// Callers only pass the child at index shown(), so items stay on the first children in order. It
// then files the item in by_item_ and made_, applies colour, icon and background, and selects an
// element-branch item whose element is selected.
void RootNode::make_item(Node& node) {
    node.name = text_of(node);
    node.item =
        node.parent ? view_.append(node.parent->item, node.name) : view_.add_root(node.name);
    if (node.parent)
        node.parent->children.set_shown(node.parent->children.shown() + 1);
    by_item_[node.item] = &node;
    made_.push_back(&node);
    colour_item(node);
    icon_item(node);
    if (auto background = background_of(node))
        view_.set_background(node.item, background);
    if (auto e = node.element(); e && node.type == NODE_ELEMENT && e->deco.selected)
        view_.select(node.item, true);
}

// A null element gets no node, so a null slot in an operation's or a file's list leaves no trace
// in the tree.
void RootNode::build_element(Node& parent, NodeType type, const ElementPtr& element) {
    if (element)
        add_node(&parent, type, element, std::string());
}

// Runs the whole fill in one call: with no limit, continue_rebuild only returns once fill_source
// is used up.
void RootNode::rebuild_tree(bool icons) {
    start_rebuild(icons);
    while (!continue_rebuild(SIZE_MAX)) {
    }
}

std::size_t RootNode::store_fingerprint() const {
    // Which objects the branches hold and in what order; labels and flags are left out. Read
    // in place: a copy of a large design's lists would cost more than the reading.
    Fingerprint print;
    for (const auto& op : store_.ops()) {
        print.mix(op.get());
        for (const auto& element : op->children)
            print.mix(element.get());
    }
    // The null separates the operations' part from the elements' part, so an object that moves
    // across that boundary changes the sequence mixed.
    print.mix(nullptr);
    for (const auto& element : store_.element_slots_in_place())
        if (element)
            print.mix(element.get());
    for (const auto& [path, list] : store_.files_in_place()) {
        print.mix(path);
        for (const auto& element : list)
            print.mix(element.get());
    }
    return print.value;
}

// True while a fill is under way and the store still holds the same objects, in the same order, as
// when start_rebuild read it.
bool RootNode::rebuilding_current() {
    if (!rebuilding())
        return false;
    auto lock = elements::lock_model();
    return fingerprint_ == store_fingerprint();
}

// The root's text is fixed and untranslated, the branches are translated, and a file keeps its
// path; operations and elements read their current text, with the stored name as the last resort.
std::string RootNode::text_of(const Node& node) const {
    switch (node.type) {
    case NODE_ROOT:
        return "Project";
    case NODE_OPERATION_BRANCH:
        return translate("Operations");
    case NODE_ELEMENTS_BRANCH:
        return translate("Elements");
    case NODE_FILES_BRANCH:
        return translate("Files");
    case NODE_FILE_FILE:
        return node.name;
    default:
        if (auto op = node.operation())
            return op->text();
        if (auto e = node.element())
            return element_label(*e);
        return node.name;
    }
}

// Updates texts, colours, icons and backgrounds in place instead of rebuilding, but only when a
// tree exists, it was built with the same icon setting, and the store still holds the same objects
// in the same order; otherwise it returns false and changes nothing.
bool RootNode::refresh_if_current(bool icons) {
    if (!root_ || icons != icons_)
        return false;
    auto lock = elements::lock_model();
    if (fingerprint_ != store_fingerprint())
        return false;
    EchoGuard guard(do_not_select_);
    // Nodes without items take their texts when they get them.
    for (Node* node : made_) {
        if (std::string text = text_of(*node); text != node->name) {
            node->name = std::move(text);
            view_.set_text(node->item, node->name);
        }
        colour_item(*node);
        icon_item(*node);
    }
    refresh_tree();
    return true;
}

void RootNode::start_rebuild(bool icons) {
    auto lock = elements::lock_model();
    EchoGuard guard(do_not_select_);
    // A drag begun on the old tree would point at a node that is about to be reset.
    dragging_ = nullptr;
    icons_ = icons;
    // The control's items go before the nodes they name.
    view_.clear();
    by_item_.clear();
    tree_lookup_.clear();
    clear_nodes();
    made_.clear();
    fingerprint_ = store_fingerprint();
    filled_ = Fingerprint{};
    fill_ = FillCursor{};
    const auto operations = store_.ops();
    // One entry per element slot and operation is enough: an element's further nodes, under
    // operations and files, chain onto its one entry through next_same.
    tree_lookup_.reserve(store_.element_slots_in_place().size() + operations.size());
    // The branches, operations and files come at once; the elements under them come in the
    // steps, read from the store as it is at each one.
    root_ = &add_node(nullptr, NODE_ROOT, {}, "Project");
    node_operations_ = &add_node(root_, NODE_OPERATION_BRANCH, {}, translate("Operations"));
    for (const auto& op : operations)
        add_node(node_operations_, NODE_OPERATION, op, op->text());
    node_elements_ = &add_node(root_, NODE_ELEMENTS_BRANCH, {}, translate("Elements"));
    node_files_ = &add_node(root_, NODE_FILES_BRANCH, {}, translate("Files"));
    for (const auto& [path, list] : store_.files_in_place())
        add_node(node_files_, NODE_FILE_FILE, {}, path);
    // Expanded from the start, the branches show their items as they come.
    view_.expand_all();
    // Until this is set, continue_rebuild reports the fill finished and adds nothing.
    filling_ = true;
}

// Returns the list the next element comes from, with parent and type set for it, or null once
// every stage is done. The cursor walks the stages in order: each operation's children, then the
// store's element slots, then each file's list. Within a stage, source picks the operation or file
// node and position the index in its list. On first entering a source it mixes the operation or
// path into filled_ and reserves room.
const std::vector<ElementPtr>* RootNode::fill_source(Node*& parent, NodeType& type) {
    static const std::vector<ElementPtr> none;
    FillCursor& at = fill_;
    while (at.stage != FillCursor::done) {
        const std::vector<ElementPtr>* list = nullptr;
        if (at.stage == FillCursor::operations) {
            if (at.source < node_operations_->children.size()) {
                parent = node_operations_->children[at.source];
                type = NODE_OPERATION_ELEMENT;
                const auto op = parent->operation();
                if (!at.entered)
                    filled_.mix(op.get());
                list = &op->children;
            }
        } else if (at.stage == FillCursor::elements) {
            parent = node_elements_;
            type = NODE_ELEMENT;
            list = &store_.element_slots_in_place();
        } else if (at.source < node_files_->children.size()) {
            parent = node_files_->children[at.source];
            type = NODE_FILE_ELEMENT;
            if (!at.entered)
                filled_.mix(*parent->filepath());
            const auto& files = store_.files_in_place();
            const auto file = files.find(*parent->filepath());
            // A path that left the store since start_rebuild gives an empty list, so its node
            // stays without children.
            list = file == files.end() ? &none : &file->second;
        }
        // The list's length is known as the fill enters it: the parent's children take room
        // for all of it at once, rather than doubling through a large branch.
        if (list && !at.entered)
            parent->children.reserve(parent->children.size() + list->size());
        at.entered = true;
        if (list && at.position < list->size())
            return list;
        // This source is done (or there is none left in the stage): the next one.
        at.position = 0;
        at.entered = false;
        // The elements stage has a single list, so it moves straight on. For the other stages,
        // running past the last node leaves list null and ends the stage: with two operations,
        // sources 0 and 1 are entered in turn, and source 2 finds none.
        if (list && at.stage != FillCursor::elements) {
            ++at.source;
            continue;
        }
        if (at.stage == FillCursor::operations)
            filled_.mix(nullptr);
        at.stage = static_cast<FillCursor::Stage>(at.stage + 1);
        at.source = 0;
    }
    return nullptr;
}

// Adds at most count element nodes and returns false when stopped at that limit, or true once the
// fill is finished or none was running. The limit is checked before an element is read, so the
// cursor stays on it and the next call resumes there under a fresh lock. With count 50, the call
// adds 50 nodes and returns false on finding a 51st.
bool RootNode::continue_rebuild(std::size_t count) {
    if (!filling_)
        return true;
    auto lock = elements::lock_model();
    EchoGuard guard(do_not_select_);
    std::size_t added = 0;
    Node* parent = nullptr;
    NodeType type = NODE_ELEMENT;
    while (const auto* list = fill_source(parent, type)) {
        if (added == count)
            return false;
        // The position moves on before the null check, so a skipped slot is not read again.
        const ElementPtr& element = (*list)[fill_.position++];
        // The elements' empty slots are not listed; elsewhere they take their place.
        if (type == NODE_ELEMENT && !element)
            continue;
        filled_.mix(element.get());
        build_element(*parent, type, element);
        ++added;
    }
    filling_ = false;
    // What the tree holds, which is what the store held at the start unless it changed since.
    fingerprint_ = filled_.value;
    view_.expand_all();
    // The design's selection survives the rebuild.
    for (const auto& element : store_.elems({.selected = true}))
        if (Node* node = element_node(*element); node && node->item)
            view_.select(node->item, true);
    refresh_tree();
    return true;
}

// Only element and operation nodes get a text colour. An element uses its stroke and an operation
// its colour; a missing colour is passed on as none, so a colour removed from the object clears
// the item's.
void RootNode::colour_item(const Node& node) {
    std::optional<TreeColour> colour;
    if (auto e = node.element())
        colour = rgb_of(e->stroke);
    else if (auto op = node.operation())
        colour = rgb_of(op->color);
    else
        return;
    view_.set_text_colour(node.item, colour);
}

// Does nothing for a tree built without icons; an element for which element_icon gives no picture
// gets no icon.
void RootNode::icon_item(const Node& node) {
    if (!icons_)
        return;
    switch (node.type) {
    case NODE_ROOT:
        return;
    case NODE_OPERATION_BRANCH:
        return view_.set_icon(node.item, std::string("icons8_laser_beam_20"));
    case NODE_ELEMENTS_BRANCH:
        return view_.set_icon(node.item, std::string("icons8_vector_20"));
    case NODE_FILES_BRANCH:
    case NODE_FILE_FILE:
        return view_.set_icon(node.item, std::string("icons8_file_20"));
    case NODE_OPERATION:
        return view_.set_icon(node.item, std::string(operation_icon(*node.operation())));
    default:
        if (auto e = node.element())
            if (auto picture = element_icon(*e))
                view_.set_icon(node.item, picture);
        return;
    }
}

// Highlight wins over emphasis, which wins over selection: an element both emphasized and selected
// shows cyan.
std::optional<TreeColour> RootNode::background_of(const Node& node) {
    const elements::StoreDecor* deco = nullptr;
    if (auto e = node.element())
        deco = &e->deco;
    else if (auto op = node.operation())
        deco = &op->deco;
    if (!deco)
        return std::nullopt;
    if (deco->highlighted)
        return TREE_YELLOW;
    if (deco->emphasized)
        return TREE_CYAN;
    if (deco->selected)
        return TREE_RED;
    return std::nullopt;
}

// Sets every made item's background again, none included, so marks that went away are cleared; the
// root has no object and is skipped.
void RootNode::refresh_tree() {
    auto lock = elements::lock_model();
    for (const Node* node : made_)
        if (node != root_)
            view_.set_background(node->item, background_of(*node));
}

// Brings every node of one object up to date. An element node with an item gets a fresh label; one
// without has its name cleared, so make_item works the text out when the item comes.
void RootNode::on_element_update(const void* identity) {
    auto lock = elements::lock_model();
    const auto nodes = nodes_of(identity);
    if (!nodes)
        return;
    for (Node* node : nodes) {
        // An element's node without an item makes its text when asked.
        if (auto e = node->element())
            node->name = node->item ? element_label(*e) : std::string();
        else if (auto op = node->operation())
            node->name = op->text();
        if (!node->item)
            continue;
        view_.set_text(node->item, node->name);
        colour_item(*node);
    }
}

// Writes the control's selection to the store. A selected operation or element goes in direct; an
// operation's children, and every operation or element under a selected branch, go in nested.
// Nothing is written when the selection holds only the root or items with no node; a file node
// counts as a selection but adds nothing.
void RootNode::on_selection_changed() {
    if (do_not_select_ || !root_)
        return;
    auto lock = elements::lock_model();
    std::vector<Item> direct, nested;
    bool any = false;
    for (TreeItem item : view_.selection()) {
        Node* node = node_of(item);
        if (!node || node == root_)
            continue;
        any = true;
        if (auto op = node->operation()) {
            direct.emplace_back(op);
            nested.insert(nested.end(), op->children.begin(), op->children.end());
        } else if (auto e = node->element()) {
            direct.emplace_back(e);
        } else if (node->type == NODE_OPERATION_BRANCH) {
            for (const auto& op : store_.ops())
                nested.emplace_back(op);
        } else if (node->type == NODE_ELEMENTS_BRANCH) {
            for (const auto& e : store_.elems())
                nested.emplace_back(e);
        }
    }
    if (!any)
        return;
    store_.set_selected(direct, nested);
    refresh_tree();
    host_.request_redraw();
}

// Puts the store's selection on the control, changing only the items whose state differs. An
// element with no element-branch node means the tree is behind the store, so a rebuild is asked
// for and the walk stops.
void RootNode::select_in_tree_by_selected() {
    // A tree still filling takes the selection when it is whole.
    if (!root_ || filling_)
        return;
    auto lock = elements::lock_model();
    {
        EchoGuard guard(do_not_select_);
        auto shown = view_.selection();
        std::unordered_set<TreeItem> selected(shown.begin(), shown.end());
        for (const auto& e : store_.elems()) {
            Node* node = element_node(*e);
            if (!node) {
                host_.request_rebuild();
                break;
            }
            // An item not made yet takes its selection when it is.
            if (!node->item)
                continue;
            bool want = e->deco.selected;
            if (want != (selected.count(node->item) > 0))
                view_.select(node->item, want);
        }
    }
    refresh_tree();
    host_.request_redraw();
}

// Makes the node the control's only selection and writes that to the store, unless its object is
// already emphasized; in that case the selection stays as it is.
void RootNode::select_for_menu(Node& node) {
    auto lock = elements::lock_model();
    const elements::StoreDecor* deco = nullptr;
    if (auto e = node.element())
        deco = &e->deco;
    else if (auto op = node.operation())
        deco = &op->deco;
    if (!deco || deco->emphasized)
        return;
    {
        EchoGuard guard(do_not_select_);
        for (TreeItem item : view_.selection())
            view_.select(item, false);
        view_.select(node.item, true);
    }
    // Called after the guard's scope has ended, so do_not_select_ no longer turns it away.
    on_selection_changed();
}

// Opens the property window that matches the object: an operation's own, or for an element the
// text, image or else path window.
void RootNode::activated_object(const NodeObject& object) {
    if (const OperationPtr op = object.operation()) {
        host_.open_window(window_names::OperationProperty, Value(op));
        return;
    }
    const ElementPtr e = object.element();
    if (!e)
        return;
    const char* window = e->is_text()    ? window_names::TextProperty
                         : e->is_image() ? window_names::ImageProperty
                                         : window_names::PathProperty;
    host_.open_window(window, Value(e));
}

void RootNode::activated_node(const Node* node) {
    if (node)
        activated_object(node->object);
}

// Opens only the first selected element's window, even when several are selected.
void RootNode::activate_selected_node() {
    if (auto e = store_.first_element({.selected = true}))
        activated_object(e);
}

// Only operation nodes and element nodes under an operation or the Elements branch can be dragged;
// a refused drag also drops any earlier one.
bool RootNode::begin_drag(TreeItem item) {
    Node* node = node_of(item);
    dragging_ = nullptr;
    if (!node || node->type == NODE_ROOT || node->is_branch() || node->type == NODE_FILE_FILE ||
        node->type == NODE_FILE_ELEMENT)
        return false;
    dragging_ = node;
    return true;
}

// The drag is forgotten in every case. A drop onto itself or onto a non-node is refused, and a
// drop that apply_drop accepts asks the host for a rebuild rather than changing the nodes here.
bool RootNode::end_drag(TreeItem target) {
    Node* dragged = dragging_;
    dragging_ = nullptr;
    Node* onto = node_of(target);
    if (!dragged || !onto || dragged == onto)
        return false;
    auto lock = elements::lock_model();
    if (!apply_drop(store_, *dragged, *onto))
        return false;
    host_.request_rebuild();
    return true;
}

std::vector<Node*> RootNode::partly_shown() const {
    std::vector<Node*> out;
    if (!root_)
        return out;
    // Only the root, the branches and their operations and files have children.
    const auto add_if_partly = [&out](Node* node) {
        if (node->item && node->children.shown() < node->children.size())
            out.push_back(node);
    };
    // Checks each branch, then only its children that have items; a child without an item cannot
    // be partly shown.
    for (Node* branch : root_->children) {
        add_if_partly(branch);
        for (std::size_t i = 0; i < branch->children.shown(); ++i)
            add_if_partly(branch->children[i]);
    }
    return out;
}

// Raises wanted() to a page beyond what is shown and makes items up to it. With page_ at 100 and
// 100 shown of 250, children 100 to 199 get items and 50 remain; children added later by add_node
// also count against the new wanted().
bool RootNode::show_more(Node& parent) {
    ChildList& children = parent.children;
    if (!parent.item || children.shown() >= children.size())
        return false;
    auto lock = elements::lock_model();
    EchoGuard guard(do_not_select_);
    children.set_wanted(children.shown() + page_);
    const std::size_t end = std::min<std::size_t>(children.size(), children.wanted());
    while (children.shown() < end)
        make_item(*children[children.shown()]);
    return true;
}

// Walks depth first in display order: children are pushed in reverse, so the first comes off the
// stack first. It leaves out the root itself and uses label(), so nodes without items still report
// an element's label.
std::vector<std::string> RootNode::labels() const {
    std::vector<std::string> out;
    if (!root_)
        return out;
    auto lock = elements::lock_model();
    std::vector<const Node*> stack(root_->children.rbegin(), root_->children.rend());
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        out.push_back(node->label());
        stack.insert(stack.end(), node->children.rbegin(), node->children.rend());
    }
    return out;
}

Node* RootNode::node_of(TreeItem item) const {
    auto it = by_item_.find(item);
    return it == by_item_.end() ? nullptr : it->second;
}

NodeChain RootNode::nodes_of(const void* identity) const {
    auto it = tree_lookup_.find(identity);
    return NodeChain(it == tree_lookup_.end() ? nullptr : it->second);
}

// Returns, among the object's nodes, the one under the Elements branch; null when no such node was
// made.
Node* RootNode::element_node(const elements::Element& element) const {
    if (const auto nodes = nodes_of(&element))
        for (Node* node : nodes)
            if (node->type == NODE_ELEMENT)
                return node;
    return nullptr;
}

} // namespace vantrel::gui
