#pragma once
// Joining open paths as a drawing's entities arrive: a new open path is compared with the
// paths already there, from the most recent back to the first, with exact coordinates; when
// it ends where an earlier one starts, or starts where an earlier one ends, the two become one
// and the search goes on with the paths before that one. An index of end points keyed by the
// exact coordinates keeps this linear in the number of paths.
#include "kernel/elements/element.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::io {

class PathJoiner {
public:
    // A text, or a path that is not to be joined with anything (texts are never joined to).
    void add_unjoined(elements::ElementPtr element);
    // A path element in its final coordinates, starting with a move. A path that ends with a
    // close is added as it is; an open one is joined, and closed when it ends where it starts.
    // Later paths are joined only onto the open ones.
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
    // An item's place in items_, in four bytes: the index of a large drawing's ends is its
    // largest table, and a drawing holds far fewer than four thousand million paths.
    using Item = std::uint32_t;
    static constexpr Item none = ~Item{0};
    enum End { start = 0, end = 1 };
    // End points to the items that start or end there, without an allocation per point: an
    // open addressing table gives the most recent item that starts and the most recent that
    // ends at a point, and each item links to the previous one at the same point, so a point's
    // items run from the most recent back. A path's two lookups before it is added find the
    // slots its own entries then go into.
    class Index {
    public:
        void reserve(std::size_t items);
        // Item `at`, more recent than every item added before, has that end at `key`.
        void add(const Key& key, End which, Item at);
        // The most recent item with that end at `key` (none when it has none), which the
        // caller may move on past items that were joined away; null for a key never added.
        Item* newest(const Key& key, End which);
        Item previous(Item at, End which) const { return previous_[which][at]; }
        void clear();

    private:
        // Marks a slot that holds no point yet.
        static constexpr Item vacant = none - 1;
        struct Slot {
            Key key;
            Item newest[2] = {vacant, vacant}; // none once every such item was joined away
            bool used() const { return newest[start] != vacant; }
        };
        std::size_t slot_of(const Key& key) const;
        void grow();

        std::vector<Slot> slots_; // a power of two in size, at most half full
        std::size_t used_ = 0;
        std::vector<Item> previous_[2]; // by item
    };

    void index(std::size_t at);
    // The most recent path before `before` that starts at end_key or ends at start_key (the
    // new path's end and start).
    std::optional<std::size_t> earlier(const Key& end_key, const Key& start_key,
                                       std::size_t before);

    std::vector<elements::ElementPtr> items_; // null where a path was joined into another
    Index ends_;
};

} // namespace vantrel::io
