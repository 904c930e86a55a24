#pragma once
// The graph a hatch fill is walked on: outline nodes and the rungs (hatch lines) between the
// crossings of each scanline, chained along the outline they lie on. Nodes and segments live
// in two arenas and refer to each other by index; nothing moves once made.
#include "platform/geom/point.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

enum class SegmentKind {
    edge,     // a piece of outline
    rung,     // a hatch line
    scaffold, // a second copy of an outline piece, added to make every degree even
};

struct GraphNode {
    geom::Point point;
    // Segment ids in the order they were linked.
    std::vector<std::size_t> connections;
    // Raised when a walk piece starts here and each time the walk leaves the node.
    int visited = 0;
    // The walk position loop clipping last saw this node at.
    std::optional<std::size_t> mark;
};

struct Segment {
    std::size_t a, b;
    SegmentKind value = SegmentKind::rung;
    // Scanline number of a rung, running number of an outline piece; nothing for a scaffold.
    std::optional<long> index = 0;
    // Fill-graph node ids where rungs meet this outline edge.
    std::vector<std::size_t> bisectors;
    // For a piece of outline between two rung ends: the outline's vertices passed on the way
    // from a to b, so the cut follows the outline instead of a chord that may cross a hole or
    // leave the shape.
    std::vector<geom::Point> via;
    int visited = 0;
};

class Graph {
public:
    std::vector<GraphNode> nodes;
    std::vector<Segment> links;

    std::size_t new_node(geom::Point p);
    // Links a to b; the segment joins links and both ends' connections.
    std::size_t link(std::size_t a, std::size_t b, SegmentKind kind, std::optional<long> index);
    std::size_t new_edge(std::size_t a, std::size_t b) { return link(a, b, SegmentKind::edge, 0); }

    // One node per point, each linked from its predecessor as an outline edge numbered by its
    // position (1, 2, ...); close links the last node back to the first.
    void add_shape(std::span<const geom::Point> series, bool close = true);

    // Fills graph (empty) with the rungs of scanlines min + distance, min + 2 distance, ...
    // across the outlines (each a graph of outline edges, taken together under the even-odd
    // rule), then chains each outline's rung ends along it into one closed loop whose pieces
    // follow the outline.
    // distance must be positive.
    static void monotone_fill(Graph& graph, std::span<Graph> outlines, double min, double max,
                              double distance);

    // Doubles every outline edge of odd index as a scaffold, so every degree is even.
    void double_odd_edge();

    // The Eulerian walk trimmed of outline travel at the piece ends and of outline loops
    // between rungs, one point list per stroke. Empty when the graph has no nodes.
    std::vector<std::vector<geom::Point>> walk();

    const geom::Point& point(std::size_t node) const { return nodes[node].point; }
    std::size_t other_end(std::size_t node, std::size_t segment) const {
        const Segment& s = links[segment];
        return s.a == node ? s.b : s.a;
    }
};

} // namespace vantrel::planning
