#pragma once
// Walks a hatch graph whose degrees are all even into as few pieces as it can (Hierholzer's
// splicing, taking a node's rung first while it is free), then trims what the cutter need not
// travel: outline before the first and after the last rung of each piece, and loops of
// outline between two rungs.
//
// The walk alternates node, segment, node, ... within a piece; pieces are separated by one
// separator entry, so nodes stand at even positions.
#include "planning/hatch_graph.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vantrel::planning {

struct WalkEntry {
    enum class Kind { node, segment, separator };
    Kind kind;
    std::size_t id = 0;
    constexpr bool operator==(const WalkEntry&) const = default;
};

class GraphWalker {
public:
    explicit GraphWalker(Graph& graph)
        : graph_(graph) {}

    void make_walk();
    void make_walk_node(std::size_t node);
    // Inserts after position index the closed loop of unused segments that starts at node;
    // answers how many entries it inserted.
    std::size_t add_loop(std::size_t index, std::size_t node);
    // The node's first free rung, else its first free segment of any kind.
    std::optional<std::size_t> find_unused_connection(std::size_t node) const;

    void clip_scaffold_ends();
    void remove_scaffold_ends_in_range(std::size_t start, std::size_t end);
    void clip_scaffold_loops();
    // Removes the outermost repeated-node loop in the stretch of node positions [start, end];
    // answers how many entries it removed (0 when no node repeats).
    std::size_t remove_biggest_loop_in_range(std::size_t start, std::size_t end);
    std::size_t remove_loop(std::size_t from_pos, std::size_t to_pos);

    // The node at a walk position; nothing past the end or at a non-node entry.
    std::optional<std::size_t> get_node(std::size_t index) const;

    // The walk's points, one list per piece: each stroke ends with its piece's last node and
    // the next one starts at the next piece's first node, so no line is drawn between pieces.
    // Outline pieces bring the outline vertices they pass (straight pass-throughs dropped).
    std::vector<std::vector<geom::Point>> strokes() const;

    const std::vector<WalkEntry>& walk() const { return walk_; }

private:
    bool is_rung_or_separator(std::size_t position) const;

    Graph& graph_;
    std::vector<WalkEntry> walk_;
};

} // namespace vantrel::planning
