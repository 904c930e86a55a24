#pragma once
// The values of a read element: its own attributes (after the style cascade) and the ones it
// inherits from its ancestors, namespace declarations included under their prefix. Path data
// (d) and point lists (points) are not among them: the node holds them as its geometry.
//
// Stored compactly, because a drawing may hold tens of thousands of small elements: each
// element keeps its own values in one packed buffer, and the inherited part is one buffer
// shared by all the children of the same parent.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::svg {

// Name/value pairs sorted by name, names unique, packed in one buffer as
// [name size][value size][name][value]... with the sizes as 32-bit numbers.
class PackedValues {
public:
    using Assignment = std::pair<std::string_view, std::optional<std::string_view>>;
    // Builds the pairs from assignments made in order: a later assignment to a name replaces
    // an earlier one, and one without a value removes it. Reorders the assignments.
    static PackedValues from_assignments(std::vector<Assignment>& assignments);

    std::optional<std::string_view> find(std::string_view name) const;
    void set(std::string_view name, std::string_view value);
    void erase(std::string_view name);
    bool empty() const { return data_.empty(); }

    // Calls f(name, value) for every pair in name order.
    template <class F> void for_each(F&& f) const {
        for (std::size_t pos = 0; pos < data_.size();) {
            const Entry e = entry_at(pos);
            f(e.name, e.value);
            pos = e.next;
        }
    }

private:
    struct Entry {
        std::string_view name, value;
        std::size_t value_offset, next;
    };
    Entry entry_at(std::size_t pos) const {
        std::uint32_t sizes[2];
        std::memcpy(sizes, data_.data() + pos, sizeof sizes);
        const std::size_t name_at = pos + sizeof sizes;
        const std::size_t value_at = name_at + sizes[0];
        return {{data_.data() + name_at, sizes[0]},
                {data_.data() + value_at, sizes[1]},
                value_at,
                value_at + sizes[1]};
    }
    std::string data_;
};

class Values {
public:
    Values() = default;
    explicit Values(std::shared_ptr<const PackedValues> inherited, PackedValues own = {})
        : own_(std::move(own))
        , inherited_(std::move(inherited)) {}

    // The element's own value, else the inherited one.
    std::optional<std::string_view> find(std::string_view name) const {
        if (auto v = own_.find(name))
            return v;
        return inherited_ ? inherited_->find(name) : std::nullopt;
    }
    std::string_view get(std::string_view name, std::string_view fallback = {}) const {
        return find(name).value_or(fallback);
    }
    bool contains(std::string_view name) const { return find(name).has_value(); }
    // Only the element's own value.
    std::optional<std::string_view> find_own(std::string_view name) const {
        return own_.find(name);
    }

    // Sets (or replaces) an own value.
    void set(std::string_view name, std::string_view value) { own_.set(name, value); }
    void erase_own(std::string_view name) { own_.erase(name); }

    // Every name once, own values winning, in ascending name order.
    std::map<std::string, std::string, std::less<>> to_map() const;
    // f(name, value) for the same values in the same order, without building the map.
    template <class F> void for_each(F&& f) const;
    const PackedValues& own() const { return own_; }

    // What a child inherits: the inherited values overlaid with the own values that pass on.
    std::shared_ptr<const PackedValues> inheritable() const;

private:
    PackedValues own_;
    std::shared_ptr<const PackedValues> inherited_;
};

template <class F> void Values::for_each(F&& f) const {
    if (!inherited_ || inherited_->empty()) {
        own_.for_each(f);
        return;
    }
    // Both lists are sorted by name: merge them, the own value winning a tie.
    std::vector<std::pair<std::string_view, std::string_view>> own;
    own_.for_each([&](std::string_view n, std::string_view v) { own.emplace_back(n, v); });
    auto o = own.begin();
    inherited_->for_each([&](std::string_view n, std::string_view v) {
        for (; o != own.end() && o->first < n; ++o)
            f(o->first, o->second);
        if (o != own.end() && o->first == n)
            return;
        f(n, v);
    });
    for (; o != own.end(); ++o)
        f(o->first, o->second);
}

// Attributes and properties that apply to their element only and never pass to children:
// identity, geometry, transform, class and style, references, viewBox, and the properties
// SVG does not inherit (opacity, display, clip-path, mask, filter).
bool is_inherited_name(std::string_view name);

} // namespace vantrel::svg
