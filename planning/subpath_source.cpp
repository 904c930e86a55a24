/*
 * Gives the cut planner its subpaths one at a time without keeping copies of the geometry.
 * plannable_ranges keeps only the ranges that draw, and standalone_subpath_into copies one range
 * into a reused path led by a Move with no start. PlacedElementSubpaths records one (element
 * index, range) piece per drawable subpath when it is built, and that piece's index is the id.
 * Every later call reads the element again, makes the piece standalone and applies the element's
 * matrix.
 */
#include "planning/subpath_source.h"

#include <stdexcept>

namespace vantrel::planning {

std::vector<geom::Path::Range> plannable_ranges(const geom::Path& path) {
    std::vector<geom::Path::Range> out = path.subpath_ranges();
    // A Move alone draws nothing: as a subpath of its own it would be a knife poke.
    std::erase_if(out, [&](const geom::Path::Range& r) {
        return r.begin == r.end || geom::Path::is_lone_move(path.segments(), r.begin);
    });
    return out;
}

geom::Path standalone_subpath(const geom::Path& path, geom::Path::Range r) {
    geom::Path sub;
    standalone_subpath_into(path, r, sub);
    return sub;
}

void standalone_subpath_into(const geom::Path& path, geom::Path::Range r, geom::Path& into) {
    into.clear();
    // One slot beyond the range is for the Move added when the range opens with a drawing segment:
    // a range of three lines gives four segments.
    into.reserve(r.end - r.begin + 1);
    const geom::Segment& first = path[r.begin];
    // A leading Move loses its start; any other first segment gets a Move to its own start placed
    // before it, which is why the loop starts after r.begin.
    if (const auto* m = std::get_if<geom::Move>(&first))
        into.push_back(geom::Move{std::nullopt, m->end});
    else
        into.push_back(geom::Move{std::nullopt, *geom::start_point(first)}).push_back(first);
    for (std::size_t i = r.begin + 1; i < r.end; ++i)
        into.push_back(path[i]);
}

PlacedElementSubpaths::PlacedElementSubpaths(std::span<const elements::ElementPtr> elements)
    : elements_(elements) {
    // A piece stores its element index as uint32.
    if (elements.size() > UINT32_MAX)
        throw std::length_error("too many elements to order");
    for (std::size_t e = 0; e < elements.size(); ++e)
        if (elements[e] && elements[e]->is_path())
            for (const geom::Path::Range r : plannable_ranges(*elements[e]->path()))
                pieces_.push_back({static_cast<std::uint32_t>(e), r});
}

geom::Path PlacedElementSubpaths::subpath(std::size_t id) const {
    geom::Path sub;
    subpath_into(id, sub);
    return sub;
}

void PlacedElementSubpaths::subpath_into(std::size_t id, geom::Path& into) const {
    const Piece& piece = pieces_[id];
    const elements::Element& element = *elements_[piece.element];
    standalone_subpath_into(*element.path(), piece.range, into);
    // The matrix is applied after the Move is added, so the Move is moved too.
    into.transform(element.matrix);
}

void PlacedElementSubpaths::prefetch(std::size_t id, bool geometry) const {
    const Piece& piece = pieces_[id];
    const elements::Element* element = elements_[piece.element].get();
    if (!geometry) {
        // Its payload (where the segments are) and its matrix.
        const char* matrix_end = reinterpret_cast<const char*>(&element->matrix + 1) - 1;
        for (const char* line = reinterpret_cast<const char*>(element); line < matrix_end;
             line += 64)
            __builtin_prefetch(line);
        __builtin_prefetch(matrix_end);
        return;
    }
    const std::vector<geom::Segment>& segments = element->path()->segments();
    const char* from = reinterpret_cast<const char*>(segments.data() + piece.range.begin);
    const char* to = reinterpret_cast<const char*>(segments.data() + piece.range.end);
    for (const char* line = from; line < to; line += 64)
        __builtin_prefetch(line);
}

} // namespace vantrel::planning
