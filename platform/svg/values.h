#pragma once
// The values of a read element: its own attributes (after the style cascade) and the ones it
// inherits from its ancestors, namespace declarations included under their prefix. The
// inherited part is shared between siblings, so a document of many small elements does not
// copy its ancestors' values into each of them.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::svg {

class Values {
public:
    using Entry = std::pair<std::string, std::string>;
    using List = std::vector<Entry>; // sorted by name, names unique

    Values() = default;
    explicit Values(std::shared_ptr<const List> inherited) : inherited_(std::move(inherited)) {}

    // The element's own value, else the inherited one; nullptr when neither exists.
    const std::string* find(std::string_view name) const;
    std::string_view get(std::string_view name, std::string_view fallback = {}) const {
        const std::string* v = find(name);
        return v ? std::string_view(*v) : fallback;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Only the element's own value (nullptr when it has none of its own).
    const std::string* find_own(std::string_view name) const;

    // Sets (or replaces) an own value.
    void set(std::string_view name, std::string value);
    void erase_own(std::string_view name);

    // Every name once, own values winning, in ascending name order.
    std::map<std::string, std::string, std::less<>> to_map() const;
    const List& own() const { return own_; }
    const std::shared_ptr<const List>& inherited() const { return inherited_; }

    // What a child inherits: the inherited values overlaid with the own values that pass on.
    std::shared_ptr<const List> inheritable() const;

private:
    List own_;
    std::shared_ptr<const List> inherited_;
};

// Attributes and properties that apply to their element only and never pass to children:
// identity, geometry, transform, class and style, references, viewBox, and the properties
// SVG does not inherit (opacity, display, clip-path, mask, filter).
bool is_inherited_name(std::string_view name);

} // namespace vantrel::svg
