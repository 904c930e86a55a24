#include "io/path_joiner.h"

#include <bit>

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
    segments.reserve(segments.size() + from.size());
    for (std::size_t i = 1; i < from.size(); ++i) {
        if (const auto* c = std::get_if<geom::Close>(&from[i]))
            segments.push_back(geom::Line{c->start, c->end});
        else
            segments.push_back(from[i]);
    }
}

void open_last_close(geom::Path& p) {
    if (!p.empty())
        if (const auto* c = std::get_if<geom::Close>(&p.segments().back()))
            p.segments().back() = geom::Line{c->start, c->end};
}

} // namespace

std::size_t PathJoiner::KeyHash::operator()(const Key& k) const {
    // + 0.0 makes -0.0 hash as 0.0, which it equals.
    auto mix = [](std::uint64_t z) { // splitmix64's finaliser: every input bit moves all
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    const auto x = std::bit_cast<std::uint64_t>(k.x + 0.0);
    const auto y = std::bit_cast<std::uint64_t>(k.y + 0.0);
    return static_cast<std::size_t>(mix(x) ^ (mix(y) * 3));
}

void PathJoiner::add_unjoined(elements::ElementPtr element) {
    items_.push_back(std::move(element));
    if (items_.back()->is_path())
        index(items_.size() - 1);
}

void PathJoiner::reserve(std::size_t count) {
    items_.reserve(count);
    starts_.reserve(count);
    ends_.reserve(count);
}

void PathJoiner::index(std::size_t at) {
    const auto& p = *items_[at]->path();
    const auto a = first_of(p), b = last_of(p);
    starts_[{a.x, a.y}].push_back(at);
    ends_[{b.x, b.y}].push_back(at);
}

std::optional<std::size_t> PathJoiner::earlier(const Key& end, const Key& start,
                                               std::size_t before) {
    std::optional<std::size_t> best;
    auto look = [&](Index& index, const Key& key) {
        auto it = index.find(key);
        if (it == index.end())
            return;
        auto& list = it->second;
        // Joined-away entries at the back go for good; ones between are skipped.
        while (!list.empty() && !items_[list.back()])
            list.pop_back();
        auto below = std::lower_bound(list.begin(), list.end(), before);
        while (below != list.begin()) {
            --below;
            if (items_[*below]) {
                if (!best || *below > *best)
                    best = *below;
                return;
            }
        }
    };
    look(starts_, end);
    look(ends_, start);
    return best;
}

void PathJoiner::add_path(elements::ElementPtr element) {
    geom::Path& path = *element->path();
    if (path.empty())
        return;
    const bool closed = std::holds_alternative<geom::Close>(path.segments().back());
    if (!closed) {
        std::size_t before = items_.size();
        while (auto at = earlier({last_of(path).x, last_of(path).y},
                                 {first_of(path).x, first_of(path).y}, before)) {
            elements::Element& other = *items_[*at];
            geom::Path& old = *other.path();
            if (last_of(path) == first_of(old)) {
                append_tail(path, old);
            } else {
                open_last_close(old);
                append_tail(old, path);
                path = std::move(old);
            }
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
    starts_.clear();
    ends_.clear();
    return out;
}

} // namespace vantrel::io
