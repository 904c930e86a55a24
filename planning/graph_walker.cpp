/*
 * Builds the walk as a flat list of entries by Hierholzer-style splicing, then edits that list in
 * place. clip_scaffold_ends trims each piece's outline travel before its first rung and after its
 * last, clip_scaffold_loops drops repeated-node loops between rungs, and strokes turns what is
 * left into point lists. All of these share walk_ and the graph's visited counters and marks.
 * Visited counters are never reset here, so a second make_walk finds every node already visited
 * and adds nothing.
 */
#include "planning/graph_walker.h"

#include <algorithm>
#include <iterator>

namespace vantrel::planning {

using Kind = WalkEntry::Kind;

namespace {
// Walk positions are size_t, but iterator arithmetic needs a signed offset.
std::ptrdiff_t offset(std::size_t position) {
    return static_cast<std::ptrdiff_t>(position);
}
} // namespace

std::optional<std::size_t> GraphWalker::get_node(std::size_t index) const {
    if (index >= walk_.size() || walk_[index].kind != Kind::node)
        return std::nullopt;
    return walk_[index].id;
}

// Connections are scanned in the order link added them: a free rung is returned at once, otherwise
// the first free segment seen is kept.
std::optional<std::size_t> GraphWalker::find_unused_connection(std::size_t node) const {
    std::optional<std::size_t> any;
    for (std::size_t s : graph_.nodes[node].connections) {
        const Segment& segment = graph_.links[s];
        if (segment.visited != 0)
            continue;
        if (segment.value == SegmentKind::rung)
            return s;
        if (!any)
            any = s;
    }
    return any;
}

std::size_t GraphWalker::add_loop(std::size_t index, std::size_t node) {
    std::vector<WalkEntry> loop;
    // Stops at the first node with no free segment; in a graph of even degrees that is the start
    // node, so the loop closes and the splice keeps node and segment entries alternating. The node
    // being left is the one counted as visited, not the one reached.
    while (const auto s = find_unused_connection(node)) {
        loop.push_back({Kind::segment, *s});
        ++graph_.nodes[node].visited;
        ++graph_.links[*s].visited;
        node = graph_.other_end(node, *s);
        loop.push_back({Kind::node, node});
    }
    walk_.insert(walk_.begin() + offset(index) + 1, loop.begin(), loop.end());
    // Two entries per segment taken, and zero when the node had no free segment.
    return loop.size();
}

void GraphWalker::make_walk_node(std::size_t node) {
    walk_.push_back({Kind::node, node});
    ++graph_.nodes[node].visited;
    const std::size_t first = walk_.size() - 1;
    add_loop(first, node);
    // Nodes of a spliced loop are not scanned again: the scan goes on after the loop.
    for (std::size_t position = first; position < walk_.size(); position += 2) {
        const std::size_t at = walk_[position].id;
        if (find_unused_connection(at))
            position += add_loop(position, at);
    }
}

void GraphWalker::make_walk() {
    // Each node not yet visited starts a new piece, placed after a separator; a node without
    // segments becomes a piece made of a single node entry.
    for (std::size_t node = 0; node < graph_.nodes.size(); ++node) {
        if (graph_.nodes[node].visited != 0)
            continue;
        if (!walk_.empty())
            walk_.push_back({Kind::separator, 0});
        make_walk_node(node);
    }
}

bool GraphWalker::is_rung_or_separator(std::size_t position) const {
    const WalkEntry& e = walk_[position];
    return e.kind == Kind::separator ||
           (e.kind == Kind::segment && graph_.links[e.id].value == SegmentKind::rung);
}

void GraphWalker::clip_scaffold_ends() {
    // Pieces from the last to the first, so a deletion never moves a piece still to be trimmed.
    std::size_t end = walk_.size();
    while (end > 0) {
        // start backs up to just after the previous separator, so start and end - 1 are this
        // piece's first and last node positions.
        std::size_t start = end - 1;
        while (start > 0 && walk_[start - 1].kind != Kind::separator)
            --start;
        remove_scaffold_ends_in_range(start, end - 1);
        // end moves onto the separator, one past the previous piece's last node.
        end = start == 0 ? 0 : start - 1;
    }
}

void GraphWalker::remove_scaffold_ends_in_range(std::size_t start, std::size_t end) {
    // Tail: keep up to the last node reached by a rung.
    for (std::size_t e = end; e >= start + 2; e -= 2) {
        if (is_rung_or_separator(e - 1)) {
            if (e != end) {
                // Erases from the segment after node e through the old last node.
                walk_.erase(walk_.begin() + offset(e) + 1, walk_.begin() + offset(end) + 1);
                end = e;
            }
            break;
        }
    }
    // Head: start at the first node that leaves by a rung.
    for (std::size_t s = start; s + 2 <= end; s += 2) {
        if (is_rung_or_separator(s + 1)) {
            if (s != start)
                walk_.erase(walk_.begin() + offset(start), walk_.begin() + offset(s));
            break;
        }
    }
}

void GraphWalker::clip_scaffold_loops() {
    std::size_t start = 0;
    std::size_t end = walk_.size();
    // After a removal the scan position is kept, so it moves on over the shortened walk.
    for (std::size_t position = 0; position < end; position += 2) {
        // This is the walk's last node: its closing stretch is cleared and scanning stops.
        if (position + 1 >= walk_.size()) {
            remove_biggest_loop_in_range(start, position);
            return;
        }
        // A rung or separator ends a stretch of outline travel at position, and the next stretch
        // starts at the node after it.
        if (is_rung_or_separator(position + 1)) {
            if (position > start)
                end -= remove_biggest_loop_in_range(start, position);
            start = position + 2;
        }
    }
}

std::size_t GraphWalker::remove_biggest_loop_in_range(std::size_t start, std::size_t end) {
    if (end >= walk_.size())
        return 0;
    // A mark holds the position where its node was last seen; marks are reset only for the nodes
    // of this stretch.
    for (std::size_t p = start; p <= end; p += 2)
        graph_.nodes[walk_[p].id].mark.reset();
    // Positions are visited from both ends inward, so the first repeat found spans the widest
    // stretch. Example: nodes A B C A D at positions 0 to 8. A at 0 and D at 8 are marked, then B
    // at 2; A at 6 is found already marked at 0, so entries 0 to 5 are erased, leaving A D.
    for (std::size_t i = 0; i <= (end - start) / 2; i += 2) {
        const std::size_t left = start + i, right = end - i;
        GraphNode& at_left = graph_.nodes[walk_[left].id];
        if (at_left.mark)
            return remove_loop(left, *at_left.mark);
        if (left == right)
            break;
        at_left.mark = left;
        GraphNode& at_right = graph_.nodes[walk_[right].id];
        if (at_right.mark)
            return remove_loop(right, *at_right.mark);
        at_right.mark = right;
    }
    return 0;
}

std::size_t GraphWalker::remove_loop(std::size_t from_pos, std::size_t to_pos) {
    if (from_pos == to_pos)
        return 0;
    const std::size_t low = std::min(from_pos, to_pos), high = std::max(from_pos, to_pos);
    // Erases [low, high): the first copy of the node and the loop after it, keeping the second
    // copy, so an even count goes and nodes stay on even positions.
    walk_.erase(walk_.begin() + offset(low), walk_.begin() + offset(high));
    return high - low;
}

namespace {
// Appends p unless it repeats the last point; a vertex passed straight through (exactly in line
// with the points around it) is dropped, so straight outline runs stay single lines.
void append_point(std::vector<geom::Point>& stroke, geom::Point p, bool removable_last) {
    if (!stroke.empty() && stroke.back() == p)
        return;
    // Only an outline vertex (the previous point was a via point) may be dropped, and only when it
    // is exactly collinear and the path goes on in the same direction; rung ends and turn-backs
    // stay.
    if (removable_last && stroke.size() >= 2) {
        const geom::Point a = stroke[stroke.size() - 2], b = stroke.back();
        if (geom::cross(b - a, p - b) == 0 && geom::dot(b - a, p - b) > 0)
            stroke.pop_back();
    }
    stroke.push_back(p);
}
} // namespace

std::vector<std::vector<geom::Point>> GraphWalker::strokes() const {
    std::vector<std::vector<geom::Point>> out;
    if (walk_.empty())
        return out;
    out.emplace_back();
    bool last_is_via = false;
    std::optional<std::size_t> from;
    for (std::size_t i = 0; i < walk_.size(); ++i) {
        const WalkEntry& e = walk_[i];
        if (e.kind == Kind::separator) {
            // A separator begins a new stroke, so no line joins two pieces.
            out.emplace_back();
            last_is_via = false;
        } else if (e.kind == Kind::node) {
            append_point(out.back(), graph_.point(e.id), last_is_via);
            last_is_via = false;
            from = e.id;
        } else {
            const Segment& s = graph_.links[e.id];
            // Via points are stored in order from a to b, so a walk that reached this segment from
            // b takes them in reverse.
            const bool forward = from && *from == s.a;
            for (std::size_t v = 0; v < s.via.size(); ++v) {
                const geom::Point p = forward ? s.via[v] : s.via[s.via.size() - 1 - v];
                append_point(out.back(), p, last_is_via);
                last_is_via = true;
            }
        }
    }
    return out;
}

} // namespace vantrel::planning
