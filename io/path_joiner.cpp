#include "io/path_joiner.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vantrel::io {
namespace {

geom::Point first_of(const geom::Path& p) {
    return *p.first_point();
}
geom::Point last_of(const geom::Path& p) {
    return *p.last_point();
}

// Segments of `from` after its leading move, appended to `to`. A close that is no longer the
// end of its subpath would go back to another first point, so it becomes the line it drew.
void append_tail(geom::Path& to, const geom::Path& from) {
    auto& segments = to.segments();
    // Grown by doubling, not to the exact size: a chain joined piece by piece onto the same
    // path would otherwise be copied whole at every join.
    if (const std::size_t needed = segments.size() + from.size(); needed > segments.capacity())
        segments.reserve(std::max(needed, 2 * segments.capacity()));
    for (std::size_t i = 1; i < from.size(); ++i) {
        if (const auto* c = std::get_if<geom::Close>(&from[i]))
            segments.push_back(geom::Line{c->start, c->end});
        else
            segments.push_back(from[i]);
    }
}

bool ends_closed(const geom::Path& p) {
    return !p.empty() && std::holds_alternative<geom::Close>(p.segments().back());
}

std::size_t hash_of(double x, double y) {
    // + 0.0 makes -0.0 hash as 0.0, which it equals.
    auto mix = [](std::uint64_t z) { // splitmix64's finaliser: every input bit moves all
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    return static_cast<std::size_t>(mix(std::bit_cast<std::uint64_t>(x + 0.0)) ^
                                    (mix(std::bit_cast<std::uint64_t>(y + 0.0)) * 3));
}

} // namespace

void PathJoiner::Index::reserve(std::size_t items) {
    previous_[start].reserve(items);
    previous_[end].reserve(items);
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, 2 * items));
    if (wanted <= slots_.size())
        return;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(wanted));
    for (const Slot& slot : old)
        if (slot.used())
            slots_[slot_of(slot.key)] = slot;
}

void PathJoiner::Index::grow() {
    reserve(slots_.size()); // twice the slots of a table half full
}

std::size_t PathJoiner::Index::slot_of(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash_of(key.x, key.y) & mask;
    while (slots_[at].used() && !(slots_[at].key == key))
        at = (at + 1) & mask;
    return at;
}

void PathJoiner::Index::add(const Key& key, End which, Item at) {
    if (2 * (used_ + 1) > slots_.size())
        grow();
    for (auto& previous : previous_)
        if (previous.size() <= at)
            previous.resize(at + 1, none);
    Slot& slot = slots_[slot_of(key)];
    if (!slot.used()) {
        slot.key = key;
        slot.newest[start] = slot.newest[end] = none;
        ++used_;
    }
    previous_[which][at] = slot.newest[which];
    slot.newest[which] = at;
}

PathJoiner::Item* PathJoiner::Index::newest(const Key& key, End which) {
    if (slots_.empty())
        return nullptr;
    Slot& slot = slots_[slot_of(key)];
    return slot.used() ? &slot.newest[which] : nullptr;
}

void PathJoiner::Index::clear() {
    slots_.clear();
    used_ = 0;
    for (auto& previous : previous_)
        previous.clear();
}

void PathJoiner::add_unjoined(elements::ElementPtr element) {
    items_.push_back(std::move(element));
    if (items_.back()->is_path())
        index(items_.size() - 1);
}

void PathJoiner::reserve(std::size_t count) {
    items_.reserve(count);
    ends_.reserve(count);
}

void PathJoiner::index(std::size_t at) {
    const auto& p = *items_[at]->path();
    // A closed outline is never joined to: opened, a circle would lose its closing overcut and
    // run on into whatever line touches it.
    if (ends_closed(p))
        return;
    const auto a = first_of(p), b = last_of(p);
    ends_.add({a.x, a.y}, start, static_cast<Item>(at));
    ends_.add({b.x, b.y}, end, static_cast<Item>(at));
}

std::optional<std::size_t> PathJoiner::earlier(const Key& end_key, const Key& start_key,
                                               std::size_t before) {
    std::optional<std::size_t> best;
    auto look = [&](const Key& key, End which) {
        Item* newest = ends_.newest(key, which);
        if (!newest)
            return;
        // Joined-away items at the front of the run go for good; ones further on are skipped.
        while (*newest != none && !items_[*newest])
            *newest = ends_.previous(*newest, which);
        for (Item at = *newest; at != none; at = ends_.previous(at, which)) {
            if (at < before && items_[at]) {
                if (!best || at > *best)
                    best = at;
                return;
            }
        }
    };
    look(end_key, start);
    look(start_key, end);
    return best;
}

void PathJoiner::add_path(elements::ElementPtr element) {
    geom::Path& path = *element->path();
    if (path.empty())
        return;
    if (!ends_closed(path)) {
        std::size_t before = items_.size();
        geom::Point first = first_of(path), last = last_of(path);
        while (auto at = earlier({last.x, last.y}, {first.x, first.y}, before)) {
            elements::Element& other = *items_[*at];
            geom::Path& old = *other.path();
            if (last == first_of(old)) {
                append_tail(path, old);
            } else {
                append_tail(old, path);
                path = std::move(old);
            }
            first = first_of(path);
            last = last_of(path);
            items_[*at].reset();
            before = *at;
        }
        if (path.size() > 1 && first_of(path) == last_of(path))
            path.close();
    }
    items_.push_back(std::move(element));
    index(items_.size() - 1);
}

std::vector<elements::ElementPtr> PathJoiner::take() {
    std::vector<elements::ElementPtr> out;
    out.reserve(items_.size());
    for (auto& e : items_)
        if (e)
            out.push_back(std::move(e));
    items_.clear();
    ends_.clear();
    return out;
}

} // namespace vantrel::io
