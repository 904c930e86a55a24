#pragma once
// One item of the project tree: what it shows (an operation, an element, a file's path, or a
// fixed branch), its kind, its text and its place among its siblings. Nodes are owned by the
// RootNode and live until its next rebuild; everything else points at them without owning.
#include "gui/tree/tree_view.h"
#include "kernel/elements/element.h"
#include "kernel/elements/laser_operation.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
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

// What a node shows of the store's: an operation, an element, or nothing for the root, the
// branches and the files (a file's path is its node's name). It takes one shared pointer's
// room, where a variant of the two would add a word for its index to every node of a large
// design: an operation is told apart by the low bit of the address held, which the objects'
// alignment leaves free. The held address is never followed without that bit cleared.
class NodeObject {
public:
    NodeObject() = default;
    NodeObject(std::monostate) {}
    NodeObject(elements::ElementPtr element)
        : held_(std::move(element)) {}
    NodeObject(elements::OperationPtr operation) {
        if (operation) {
            void* const marked = reinterpret_cast<void*>(
                reinterpret_cast<std::uintptr_t>(operation.get()) | operation_bit);
            held_ = std::shared_ptr<void>(std::move(operation), marked);
        }
    }

    elements::ElementPtr element() const {
        if (!held_ || is_operation())
            return nullptr;
        return std::static_pointer_cast<elements::Element>(held_);
    }
    elements::OperationPtr operation() const {
        if (!is_operation())
            return nullptr;
        return elements::OperationPtr(held_, static_cast<elements::LaserOperation*>(address()));
    }
    // The object's own address; null for none.
    void* address() const {
        return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(held_.get()) &
                                       ~operation_bit);
    }
    explicit operator bool() const { return held_ != nullptr; }

private:
    static constexpr std::uintptr_t operation_bit = 1;
    static_assert(alignof(elements::LaserOperation) > operation_bit &&
                  alignof(elements::Element) > operation_bit);
    bool is_operation() const {
        return (reinterpret_cast<std::uintptr_t>(held_.get()) & operation_bit) != 0;
    }
    std::shared_ptr<void> held_;
};
static_assert(sizeof(NodeObject) == sizeof(std::shared_ptr<void>));

struct Node;

// A node's children, kept off the node while it has none: a large design has a node or more
// for every element, and those leaves never have children, so an empty list costs a pointer
// rather than a vector's three. Reads like the vector it holds.
//
// The page counters live with the list too: only a node with children pages them, so the
// leaves do without.
class ChildList {
public:
    using List = std::vector<Node*>;
    ChildList() = default;
    ChildList(std::initializer_list<Node*> nodes) { *this = nodes; }
    ChildList(const ChildList& other) { *this = other; }
    ChildList(ChildList&&) noexcept = default;
    ChildList& operator=(const ChildList& other) {
        if (this != &other)
            list_ = other.list_ ? std::make_unique<Body>(*other.list_) : nullptr;
        return *this;
    }
    ChildList& operator=(ChildList&&) noexcept = default;
    ChildList& operator=(std::initializer_list<Node*> nodes) {
        if (list_)
            list_->nodes = nodes;
        else if (nodes.size() > 0)
            own() = nodes;
        return *this;
    }

    std::size_t size() const { return list_ ? list_->nodes.size() : 0; }
    bool empty() const { return size() == 0; }
    Node* operator[](std::size_t i) const { return list_->nodes[i]; }
    Node* at(std::size_t i) const { return list().at(i); }
    Node* front() const { return list_->nodes.front(); }
    Node* back() const { return list_->nodes.back(); }
    List::const_iterator begin() const { return list().begin(); }
    List::const_iterator end() const { return list().end(); }
    List::const_reverse_iterator rbegin() const { return list().rbegin(); }
    List::const_reverse_iterator rend() const { return list().rend(); }

    void push_back(Node* node) { own().push_back(node); }
    void reserve(std::size_t count) {
        if (count > 0)
            own().reserve(count);
    }
    template <class... A> List::iterator insert(List::const_iterator at, A&&... args) {
        return own().insert(at, std::forward<A>(args)...);
    }
    List::iterator erase(List::const_iterator at) { return own().erase(at); }
    List::iterator erase(List::const_iterator from, List::const_iterator to) {
        return own().erase(from, to);
    }
    void clear() { list_.reset(); }
    // The list itself, for what takes a vector.
    const List& list() const {
        static const List none;
        return list_ ? list_->nodes : none;
    }
    bool operator==(const ChildList& other) const { return list() == other.list(); }

    // The first `shown()` children have items; more are made while shown() < wanted().
    std::uint32_t shown() const { return list_ ? list_->shown : 0; }
    std::uint32_t wanted() const { return list_ ? list_->wanted : 0; }
    void set_shown(std::uint32_t count) { body().shown = count; }
    void set_wanted(std::uint32_t count) { body().wanted = count; }

private:
    struct Body {
        List nodes;
        std::uint32_t shown = 0;
        std::uint32_t wanted = 0;
    };
    Body& body() {
        if (!list_)
            list_ = std::make_unique<Body>();
        return *list_;
    }
    List& own() { return body().nodes; }
    std::unique_ptr<Body> list_;
};

// A node's text, kept off the node until it has one: the many element nodes have none until
// their items are made, and an empty text costs a pointer rather than a string's four words.
// Reads like the string it holds.
class NodeText {
public:
    NodeText() = default;
    NodeText(const NodeText& other) { *this = other.str(); }
    NodeText(NodeText&&) noexcept = default;
    NodeText& operator=(const NodeText& other) {
        if (this != &other)
            *this = other.str();
        return *this;
    }
    NodeText& operator=(NodeText&&) noexcept = default;
    NodeText& operator=(std::string text) {
        if (text.empty())
            text_.reset();
        else if (text_)
            *text_ = std::move(text);
        else
            text_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }
    const std::string& str() const {
        static const std::string none;
        return text_ ? *text_ : none;
    }
    operator const std::string&() const { return str(); }
    bool empty() const { return !text_; }
    friend bool operator==(const NodeText& a, const std::string& b) { return a.str() == b; }

private:
    std::unique_ptr<std::string> text_;
};

struct Node {
    Node* parent = nullptr;
    NodeObject object;
    // An element's text is made with its item (see label()); the others' at once.
    NodeText name;
    // Null until the control shows the node: a parent's children get items a page at a time.
    TreeItem item = nullptr;
    ChildList children;
    // The next node of the same object (an element under "Elements", its operations and its
    // files), in the order made; the lookup holds only the first.
    Node* next_same = nullptr;
    NodeType type = NODE_ROOT;

    elements::ElementPtr element() const { return object.element(); }
    elements::OperationPtr operation() const { return object.operation(); }
    // A file node's path, which is its name; null for every other node.
    const std::string* filepath() const { return type == NODE_FILE_FILE ? &name.str() : nullptr; }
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

// The nodes of one object, from the first one made along next_same.
class NodeChain {
public:
    class iterator {
    public:
        using value_type = Node*;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(Node* at)
            : at_(at) {}
        Node* operator*() const { return at_; }
        iterator& operator++() {
            at_ = at_->next_same;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const iterator&) const = default;

    private:
        Node* at_ = nullptr;
    };
    explicit NodeChain(Node* first = nullptr)
        : first_(first) {}
    // False for an object without nodes.
    explicit operator bool() const { return first_ != nullptr; }
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(); }
    std::size_t size() const {
        std::size_t count = 0;
        for (const Node* n = first_; n; n = n->next_same)
            ++count;
        return count;
    }

private:
    Node* first_;
};

// The text of an element's item: its id when it has one, else its text form, cut to
// `max_code_points` (whole UTF-8 characters).
std::string element_label(const elements::Element& element);
std::string first_code_points(const std::string& text, std::size_t max_code_points);

} // namespace vantrel::gui
