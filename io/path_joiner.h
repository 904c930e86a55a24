#pragma once
// Joining open paths as a drawing's entities arrive: a new open path is compared with the
// paths already there, from the most recent back to the first, with exact coordinates; when
// it ends where an earlier one starts, or starts where an earlier one ends, the two become one
// and the search goes on with the paths before that one. An index of end points keyed by the
// exact coordinates keeps this linear in the number of paths.
#include "kernel/elements/element.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vantrel::io {

class PathJoiner {
public:
    // A text, or a path that is not to be joined with anything (texts are never joined to).
    void add_unjoined(elements::ElementPtr element);
    // A path element in its final coordinates, starting with a move. A path that ends with a
    // close is added as it is; an open one is joined, and closed when it ends where it starts.
    // Paths added either way can be joined onto later.
    void add_path(elements::ElementPtr element);
    // The elements in their order, the joined ones removed.
    std::vector<elements::ElementPtr> take();
    // Room for about that many elements.
    void reserve(std::size_t count);

private:
    struct Key {
        double x, y;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    // Item indices in increasing order; an index whose item was joined away stays until a
    // search passes it.
    using Index = std::unordered_map<Key, std::vector<std::size_t>, KeyHash>;

    void index(std::size_t at);
    // The most recent path before `before` that starts at `start` or ends at `end`.
    std::optional<std::size_t> earlier(const Key& end, const Key& start, std::size_t before);

    std::vector<elements::ElementPtr> items_; // null where a path was joined into another
    Index starts_, ends_;
};

} // namespace vantrel::io
