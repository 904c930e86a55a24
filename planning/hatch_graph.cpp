/*
 * Builds the hatch graph. add_shape makes an outline graph of edges from a point series.
 * monotone_fill sweeps the outlines with scanlines, adding two nodes and a rung for each even-odd
 * span, then joins each outline's crossing nodes in order with edge segments that carry the
 * outline vertices between them. double_odd_edge copies alternate edges as scaffold to make
 * degrees even, and walk hands the graph to GraphWalker; monotone_fill writes bisectors into the
 * outline graphs and clears them as it chains.
 */
#include "planning/hatch_graph.h"

#include "planning/graph_walker.h"
#include "planning/vector_montonizer.h"

#include <algorithm>

namespace vantrel::planning {

std::size_t Graph::new_node(geom::Point p) {
    nodes.push_back(GraphNode{p, {}, 0, std::nullopt});
    return nodes.size() - 1;
}

// Registers the segment in both endpoints' connection lists, so each endpoint's degree grows by
// one.
std::size_t Graph::link(std::size_t a, std::size_t b, SegmentKind kind, std::optional<long> index) {
    links.push_back(Segment{a, b, kind, index, {}, {}, 0});
    const std::size_t id = links.size() - 1;
    nodes[a].connections.push_back(id);
    nodes[b].connections.push_back(id);
    return id;
}

void Graph::add_shape(std::span<const geom::Point> series, bool close) {
    if (series.empty())
        return;
    // Every point gets its own node, repeats included; edge indices count from 1 and the closing
    // edge takes the series length.
    const std::size_t first = new_node(series[0]);
    std::size_t previous = first;
    for (std::size_t i = 1; i < series.size(); ++i) {
        const std::size_t node = new_node(series[i]);
        link(previous, node, SegmentKind::edge, static_cast<long>(i));
        previous = node;
    }
    if (close)
        link(previous, first, SegmentKind::edge, static_cast<long>(series.size()));
}

void Graph::monotone_fill(Graph& graph, std::span<Graph> outlines, double min, double max,
                          double distance) {
    // The sweep runs from min to max, starting at min.
    VectorMontonizer sweep(min, max, min);
    // The montonizer's edge objects are (outline, link) pairs flattened into one number.
    std::vector<std::pair<std::size_t, std::size_t>> owners;
    for (std::size_t o = 0; o < outlines.size(); ++o) {
        std::vector<ScanEdge> edges;
        edges.reserve(outlines[o].links.size());
        for (std::size_t l = 0; l < outlines[o].links.size(); ++l) {
            const Segment& s = outlines[o].links[l];
            // Each outline edge's object number is its place in owners, which maps it back to its
            // outline and link.
            edges.emplace_back(outlines[o].point(s.a), outlines[o].point(s.b), owners.size());
            owners.emplace_back(o, l);
        }
        sweep.add_segments(edges);
    }
    long scanline_number = 0;
    while (sweep.valid_range()) {
        sweep.next_intercept(distance);
        const double y = sweep.current();
        const std::vector<std::size_t>& actives = sweep.actives();
        // Actives pair up under the even-odd rule, (0,1), (2,3) and so on; a trailing unpaired
        // active gets no rung.
        for (std::size_t i = 1; i < actives.size(); i += 2) {
            const std::size_t left = actives[i - 1], right = actives[i];
            const std::size_t left_node = graph.new_node({sweep.intercept(left, y), y});
            const std::size_t right_node = graph.new_node({sweep.intercept(right, y), y});
            // The rung's index is its scanline's number, counted from 0.
            graph.link(left_node, right_node, SegmentKind::rung, scanline_number);
            for (const auto& [edge, node] : {std::pair{left, left_node}, {right, right_node}}) {
                const auto [o, l] = owners[*sweep.edge(edge).object()];
                // Each crossing node is noted on the outline link it lies on, for the chaining
                // below.
                outlines[o].links[l].bisectors.push_back(node);
            }
        }
        ++scanline_number;
    }
    for (Graph& outline : outlines) {
        long counter = 0;
        std::optional<std::size_t> first, previous;
        // Outline vertices passed since the last rung end, and before the first one.
        std::vector<geom::Point> via, lead;
        for (Segment& s : outline.links) {
            if (!s.bisectors.empty()) {
                const geom::Point from = outline.point(s.a);
                // Crossings on one link are ordered by distance from its start, so they are
                // chained in the link's direction; stable_sort keeps equally distant ones in the
                // order they were added.
                std::stable_sort(s.bisectors.begin(), s.bisectors.end(),
                                 [&](std::size_t l, std::size_t r) {
                                     return geom::distance_squared(from, graph.point(l)) <
                                            geom::distance_squared(from, graph.point(r));
                                 });
                for (std::size_t node : s.bisectors) {
                    if (!first) {
                        first = node;
                        lead = std::move(via);
                    } else {
                        const std::size_t piece =
                            graph.link(*previous, node, SegmentKind::edge, counter++);
                        graph.links[piece].via = std::move(via);
                    }
                    via.clear();
                    previous = node;
                }
                s.bisectors.clear();
            }
            // The link's end vertex is passed on the way to the next link's crossings.
            via.push_back(outline.point(s.b));
        }
        // An outline lower than one spacing met no scanline and has nothing to close.
        if (first) {
            // The closing edge runs from the last crossing back to the first, carrying the
            // vertices after the last crossing and then those before the first.
            const std::size_t piece = graph.link(*previous, *first, SegmentKind::edge, counter);
            via.insert(via.end(), lead.begin(), lead.end());
            graph.links[piece].via = std::move(via);
        }
    }
}

void Graph::double_odd_edge() {
    const std::size_t existing = links.size();
    for (std::size_t i = 0; i < existing; ++i) {
        // A copy, not a reference: link() appends to links, which may reallocate it.
        const Segment s = links[i];
        // Rungs and scaffold are never copied. When an outline has an even number of crossings,
        // each crossing node meets exactly one odd edge, so its rung, two edges and one copy give
        // it degree four.
        if (s.value == SegmentKind::edge && s.index && *s.index % 2 != 0) {
            const std::size_t copy = link(s.a, s.b, SegmentKind::scaffold, std::nullopt);
            links[copy].via = s.via;
        }
    }
}

std::vector<std::vector<geom::Point>> Graph::walk() {
    // An empty graph gives no strokes.
    if (nodes.empty())
        return {};
    GraphWalker walker(*this);
    walker.make_walk();
    walker.clip_scaffold_ends();
    walker.clip_scaffold_loops();
    return walker.strokes();
}

} // namespace vantrel::planning
