#pragma once
// One item of the project tree: what it shows (an operation, an element, a file's path, or a
// fixed branch), its kind, its text and its place among its siblings. Nodes are owned by the
// RootNode and live until its next rebuild; everything else points at them without owning.
#include "gui/tree/tree_view.h"
#include "kernel/elements/element.h"
#include "kernel/elements/laser_operation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel::gui {

// A child's type is always its parent's type plus one.
enum NodeType : int {
    NODE_ROOT = 0,
    NODE_OPERATION_BRANCH = 10,
    NODE_OPERATION = 11,
    NODE_OPERATION_ELEMENT = 12,
    NODE_ELEMENTS_BRANCH = 20,
    NODE_ELEMENT = 21,
    NODE_FILES_BRANCH = 30,
    NODE_FILE_FILE = 31,
    NODE_FILE_ELEMENT = 32,
};

// The root and the branches show the store itself (nothing of their own); a file node its path.
using NodeObject =
    std::variant<std::monostate, elements::OperationPtr, elements::ElementPtr, std::string>;

class RootNode;

struct Node {
    Node* parent = nullptr;
    RootNode* root = nullptr;
    NodeObject object;
    // An element's text is made with its item (see label()); the others' at once.
    std::string name;
    std::optional<std::string> filepath;
    // Null until the control shows the node: a parent's children get items a page at a time.
    TreeItem item = nullptr;
    std::vector<Node*> children;
    // Small fields together at the end, where they pack with no gaps: a large design has a
    // node or more for every element.
    NodeType type = NODE_ROOT;
    // children[0, shown) have items; more are made while shown < wanted.
    std::uint32_t shown = 0;
    std::uint32_t wanted = 0;

    elements::ElementPtr element() const {
        auto p = std::get_if<elements::ElementPtr>(&object);
        return p ? *p : nullptr;
    }
    elements::OperationPtr operation() const {
        auto p = std::get_if<elements::OperationPtr>(&object);
        return p ? *p : nullptr;
    }
    bool is_branch() const {
        return type == NODE_OPERATION_BRANCH || type == NODE_ELEMENTS_BRANCH ||
               type == NODE_FILES_BRANCH;
    }
    // The text the node shows: its name, or an element's label while it has none yet.
    std::string label() const;
    // The address the object is known by in the lookup; null for the root, branches and files.
    const void* identity() const;
    // The position among the parent's children, found by identity.
    std::size_t index_in_parent() const;
};

// The text of an element's item: its id when it has one, else its text form, cut to
// `max_code_points` (whole UTF-8 characters).
std::string element_label(const elements::Element& element);
std::string first_code_points(const std::string& text, std::size_t max_code_points);

} // namespace vantrel::gui
