#include "gui/tree/tree_drop.h"

#include <algorithm>

namespace vantrel::gui {
namespace {

using elements::ElementPtr;
using elements::OperationPtr;

// Takes entry `from` out and puts it after `to` when it moved downwards, before it otherwise.
template <class T> void move_entry(std::vector<T>& list, std::size_t from, std::size_t to) {
    if (from >= list.size() || to >= list.size() || from == to)
        return;
    T entry = list[from];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // After the erase a later target sits one place earlier: inserting at `to` puts the entry
    // right after it; an earlier target keeps its place and the entry goes before it.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
}

// Moves `dragged` to the place of `target` in a listing of the store; false when either is not
// in it.
template <class P> bool move_in_listing(std::vector<P>& list, const P& dragged, const P& target) {
    auto from = std::find(list.begin(), list.end(), dragged);
    auto to = std::find(list.begin(), list.end(), target);
    if (from == list.end() || to == list.end())
        return false;
    move_entry(list, static_cast<std::size_t>(from - list.begin()),
               static_cast<std::size_t>(to - list.begin()));
    return true;
}

// The operation an element-of-operation node belongs to, or null.
OperationPtr operation_of(const Node& node) {
    return node.parent ? node.parent->operation() : nullptr;
}

// The entry the node shows in its operation: its index, checked against the operation.
std::optional<std::size_t> entry_of(const Node& node) {
    auto op = operation_of(node);
    std::size_t index = node.index_in_parent();
    if (!op || index >= op->children.size() || op->children[index] != node.element())
        return std::nullopt;
    return index;
}

bool drop_element(elements::Elemental& store, const Node& dragged, const Node& target) {
    ElementPtr element = dragged.element();
    switch (target.type) {
    case NODE_OPERATION: {
        auto op = target.operation();
        op->children.insert(op->children.begin(), element);
        return true;
    }
    case NODE_ELEMENT: {
        auto list = store.elems();
        return move_in_listing(list, element, target.element()) && store.reorder_elements(list);
    }
    case NODE_OPERATION_ELEMENT: {
        auto op = operation_of(target);
        if (!op)
            return false;
        auto at = std::find(op->children.begin(), op->children.end(), target.element());
        op->children.insert(at, element);
        return true;
    }
    case NODE_OPERATION_BRANCH:
        store.classify({element});
        return true;
    default:
        return false;
    }
}

bool drop_operation_element(const Node& dragged, const Node& target) {
    auto from_op = operation_of(dragged);
    auto from = entry_of(dragged);
    if (!from_op || !from)
        return false;
    if (target.type == NODE_OPERATION) {
        ElementPtr element = from_op->children[*from];
        from_op->children.erase(from_op->children.begin() + static_cast<std::ptrdiff_t>(*from));
        target.operation()->children.push_back(element);
        return true;
    }
    if (target.type != NODE_OPERATION_ELEMENT)
        return false;
    auto to_op = operation_of(target);
    auto to = entry_of(target);
    if (!to_op || !to)
        return false;
    if (to_op == from_op) {
        move_entry(from_op->children, *from, *to);
        return true;
    }
    ElementPtr element = from_op->children[*from];
    from_op->children.erase(from_op->children.begin() + static_cast<std::ptrdiff_t>(*from));
    to_op->children.insert(to_op->children.begin() + static_cast<std::ptrdiff_t>(*to), element);
    return true;
}

bool drop_operation(elements::Elemental& store, const Node& dragged, const Node& target) {
    if (target.type != NODE_OPERATION)
        return false;
    auto list = store.ops();
    return move_in_listing(list, dragged.operation(), target.operation()) &&
           store.reorder_operations(list);
}

} // namespace

bool apply_drop(elements::Elemental& store, const Node& dragged, const Node& target) {
    if (&dragged == &target)
        return false;
    switch (dragged.type) {
    case NODE_ELEMENT:
        return dragged.element() && drop_element(store, dragged, target);
    case NODE_OPERATION_ELEMENT:
        return drop_operation_element(dragged, target);
    case NODE_OPERATION:
        return dragged.operation() && drop_operation(store, dragged, target);
    default:
        return false;
    }
}

} // namespace vantrel::gui
