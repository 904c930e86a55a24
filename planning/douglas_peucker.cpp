#include "planning/douglas_peucker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace vantrel::planning {

namespace {

constexpr double vertical_distance = 9999999.0;
// Points per leaf of the bounds tree, and the input size from which the tree pays for itself.
constexpr std::size_t block_size = 16;
constexpr std::size_t tree_from = 256;
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

// point2LineDistance (below) with the chord's slope, intercept and norm worked out once: the
// same operations in the same order, so the same results to the last bit.
struct DouglasPeucker::Chord {
    double m, k, norm;
    bool near_diagonal;
    Chord(geom::Point b, geom::Point c)
        : m((b.y - c.y) / (b.x - c.x))
        , k(b.y - m * b.x)
        , norm(std::sqrt(1.0 + m * m))
        , near_diagonal(std::abs(m) > 0.25 && std::abs(m) < 4.0) {}
    // |m x - y + k|: the distance times norm.
    double offset(geom::Point a) const { return std::abs(m * a.x - a.y + k); }
    double distance(geom::Point a) const { return offset(a) / norm; }
};

double point2LineDistance(geom::Point a, geom::Point b, geom::Point c) {
    if (b.x == c.x)
        return vertical_distance;
    const double m = (b.y - c.y) / (b.x - c.x);
    const double k = b.y - m * b.x;
    return std::abs(m * a.x - a.y + k) / std::sqrt(1.0 + m * m);
}

void DouglasPeucker::run(std::span<const geom::Point> points) {
    qualify_list.clear();
    disqualify_list.clear();
    points_ = points;
    if (points.empty())
        return;
    qualify_list.reserve(points.size());
    begin_searches();
    thin({0, points.size() - 1});
    while (!disqualify_list.empty()) {
        const Part part = disqualify_list.back();
        disqualify_list.pop_back();
        thin(part);
    }
    finish();
}

void DouglasPeucker::finish() {
    points_ = {};
    begin_searches();
    pending_count_ = pending_taken_ = 0;
}

std::size_t DouglasPeucker::retained_bytes() const {
    return qualify_list.capacity() * sizeof(geom::Point) +
           disqualify_list.capacity() * sizeof(Part) +
           (tree_.capacity() + table_.capacity()) * sizeof(Bounds);
}

void DouglasPeucker::begin_searches() {
    scanned_ = 0;
    bounds_built_ = false;
    leaf_count_ = 0;
    table_levels_ = 0;
}

void DouglasPeucker::start(std::span<const geom::Point> points) {
    qualify_list.clear();
    disqualify_list.clear();
    pending_count_ = pending_taken_ = 0;
    points_ = points;
    if (points.empty())
        return;
    begin_searches();
    disqualify_list.push_back({0, points.size() - 1});
}

std::optional<geom::Point> DouglasPeucker::next() {
    while (pending_taken_ == pending_count_) {
        if (disqualify_list.empty()) {
            finish();
            return std::nullopt;
        }
        const Part part = disqualify_list.back();
        disqualify_list.pop_back();
        const std::size_t size = part.last - part.first + 1;
        if (size < 3) {
            pending_ = {part.first, part.last};
            pending_count_ = size;
            pending_taken_ = 0;
            continue;
        }
        if (const auto split = split_index(part)) {
            // B waits beneath A, so A's points come first: path order.
            disqualify_list.push_back({*split, part.last});
            disqualify_list.push_back({part.first, *split - 1});
            continue;
        }
        pending_ = {part.first, part.last};
        pending_count_ = 2;
        pending_taken_ = 0;
    }
    return points_[pending_[pending_taken_++]];
}

void DouglasPeucker::retain_reversed(Part part) {
    for (std::size_t i = part.last + 1; i-- > part.first;)
        qualify_list.push_back(points_[i]);
}

void DouglasPeucker::thin(Part part) {
    if (part.last - part.first + 1 < 3) {
        retain_reversed(part);
        return;
    }
    const std::optional<std::size_t> split = split_index(part);
    if (!split) {
        qualify_list.push_back(points_[part.last]);
        qualify_list.push_back(points_[part.first]);
        return;
    }
    // A ends just before the farthest point, B starts at it: B is finished before A, which
    // keeps qualify_list in exact reverse path order.
    disqualify_list.push_back({part.first, *split - 1});
    const Part b{*split, part.last};
    if (b.last - b.first + 1 < 3)
        retain_reversed(b);
    else
        disqualify_list.push_back(b);
}

std::optional<std::size_t> DouglasPeucker::split_index(Part part) {
    // Searches scan until they have read twice as many points as the batch holds, about what
    // building the bounds costs, and then the bounds are built. A batch that splits only a few
    // times (a straight run of many points keeps its two ends) never pays for them, and the
    // steps that give a long batch's first points do not wait for them.
    if (!bounds_built_) {
        if (scanned_ >= 2 * points_.size()) {
            build_bounds();
            bounds_built_ = true;
        } else {
            scanned_ += part.last - part.first + 1;
        }
    }
    const Farthest found = farthest(part);
    // No interior point off the chord at all: nothing to split at, whatever the threshold.
    if (found.distance < threshold || found.index == part.first)
        return std::nullopt;
    return found.index;
}

// The first interior point of greatest distance from the chord (a strictly greater distance
// replaces the running maximum, which starts at 0); index part.first when none is off it.
DouglasPeucker::Farthest DouglasPeucker::farthest(Part part) const {
    const geom::Point b = points_[part.first];
    const geom::Point c = points_[part.last];
    // Every interior point is at the vertical distance, so the first one wins; taking it
    // without a scan keeps a long vertical run linear instead of quadratic.
    if (b.x == c.x)
        return {part.first + 1, vertical_distance};
    Farthest best{part.first, 0.0, 0.0};
    const Part interior{part.first + 1, part.last - 1};
    const Chord chord(b, c);
    if (leaf_count_ == 0 || interior.last - interior.first < 4 * block_size) {
        scan(interior.first, interior.last, chord, best);
        return best;
    }
    // The blocks that hold the part's ends first, then the largest nodes that fit inside it,
    // from both ends inwards: the farthest point usually lies near an end of the part, and
    // once it is known the nodes between are mostly ruled out by one bound each, with no
    // walk down from the root to either end.
    const std::size_t first_block = interior.first / block_size;
    const std::size_t last_block = interior.last / block_size;
    if (first_block == last_block) {
        scan(interior.first, interior.last, chord, best);
        return best;
    }
    scan(interior.first, first_block * block_size + block_size - 1, chord, best);
    scan(last_block * block_size, interior.last, chord, best);
    if (first_block + 1 == last_block)
        return best;
    // Often one box over all the blocks between already rules them out.
    const Bounds between = blocks_between(first_block + 1, last_block - 1);
    if (!may_beat(between, exact_bound(between, chord), (first_block + 1) * block_size, chord,
                  best))
        return best;
    std::size_t left = leaf_count_ + first_block + 1;
    std::size_t right = leaf_count_ + last_block; // one past the last whole block
    for (int level = 0; left < right; ++level, left /= 2, right /= 2) {
        const std::size_t width = block_size << level;
        if (left & 1) {
            const std::size_t node_first = (left - (leaf_count_ >> level)) * width;
            search(left, node_first, node_first + width - 1, exact_bound(tree_[left], chord),
                   interior, chord, best);
            ++left;
        }
        if (right & 1) {
            --right;
            const std::size_t node_first = (right - (leaf_count_ >> level)) * width;
            search(right, node_first, node_first + width - 1, exact_bound(tree_[right], chord),
                   interior, chord, best);
        }
    }
    return best;
}

DouglasPeucker::Bounds DouglasPeucker::blocks_between(std::size_t first, std::size_t last) const {
    // Two runs of a power of two blocks that together cover [first, last], overlapping.
    const std::size_t count = last - first + 1;
    const int level = std::bit_width(count) - 1;
    const Bounds& a = run_of_blocks(level, first);
    const Bounds& b = run_of_blocks(level, last + 1 - (std::size_t{1} << level));
    return merged(a, b);
}

void DouglasPeucker::scan(std::size_t first, std::size_t last, const Chord& chord,
                          Farthest& best) const {
    for (std::size_t i = first; i <= last; ++i) {
        const double offset = chord.offset(points_[i]);
        // The quotient by the same norm is monotone, so a smaller offset is at most as far as
        // the best, and being equally far only wins from earlier: no division needed.
        if (offset < best.offset && i > best.index)
            continue;
        const double d = offset / chord.norm;
        if (d > best.distance || (d == best.distance && d > 0 && i < best.index))
            best = {i, d, offset};
    }
}

void DouglasPeucker::search(std::size_t node, std::size_t node_first, std::size_t node_last,
                            double bound, Part part, const Chord& chord, Farthest& best) const {
    if (node_last < part.first || node_first > part.last)
        return;
    if (!may_beat(tree_[node], bound, node_first, chord, best))
        return;
    if (node >= leaf_count_) {
        scan(std::max(node_first, part.first), std::min({node_last, part.last, points_.size() - 1}),
             chord, best);
        return;
    }
    const std::size_t middle = node_first + (node_last - node_first + 1) / 2;
    const std::size_t left = 2 * node;
    const std::size_t right = left + 1;
    // A half outside the part is never entered, so its bound is not worked out.
    const double left_bound = middle - 1 < part.first ? -infinity : exact_bound(tree_[left], chord);
    const double right_bound = middle > part.last ? -infinity : exact_bound(tree_[right], chord);
    // The more promising half first, so that the other is more often skipped; the earlier
    // half on a tie, since the earlier of equal distances wins.
    if (right_bound > left_bound) {
        search(right, middle, node_last, right_bound, part, chord, best);
        search(left, node_first, middle - 1, left_bound, part, chord, best);
    } else {
        search(left, node_first, middle - 1, left_bound, part, chord, best);
        search(right, middle, node_last, right_bound, part, chord, best);
    }
}

// bound: exact_bound of the box.
bool DouglasPeucker::may_beat(const Bounds& box, double bound, std::size_t box_first,
                              const Chord& chord, const Farthest& best) const {
    if (bound < best.distance)
        return false;
    // Every point inside is at most as far as the best; equally far only wins from earlier.
    if (bound == best.distance && (best.distance == 0 || box_first > best.index))
        return false;
    // The diagonal frame is tighter than the axis box only for chords near the diagonals.
    if (!chord.near_diagonal)
        return true;
    return !(rotated_bound(box, chord) < best.distance);
}

// point2LineDistance at the box corners that make m x - y + k greatest and least. Each step
// of that function (a product, two sums, a magnitude, a quotient) is monotone in its inputs,
// also after rounding, so no point of the box gives more: the bound is exact, ties included.
double DouglasPeucker::exact_bound(const Bounds& box, const Chord& chord) const {
    if (box.min_x > box.max_x)
        return -infinity;
    const bool rising = chord.m >= 0;
    const geom::Point high{rising ? box.max_x : box.min_x, box.min_y};
    const geom::Point low{rising ? box.min_x : box.max_x, box.max_y};
    return std::max(chord.distance(high), chord.distance(low));
}

// An upper bound over the box in the frame (x + y, x - y), with room for rounding: it is
// tight for runs along the diagonals, where the (x, y) box is loose, but it cannot settle a
// tie, so it only ever rules a box out by a clear margin.
double DouglasPeucker::rotated_bound(const Bounds& box, const Chord& chord) const {
    if (box.min_x > box.max_x)
        return -infinity;
    const double m = chord.m;
    const double k = chord.k;
    // With u = x + y and v = x - y: m x - y = u (m - 1) / 2 + v (m + 1) / 2.
    auto g = [&](double u, double v) { return std::abs(u * (m - 1) / 2 + v * (m + 1) / 2 + k); };
    const double most = std::max({g(box.min_u, box.min_v), g(box.min_u, box.max_v),
                                  g(box.max_u, box.min_v), g(box.max_u, box.max_v)});
    const double x = std::max(std::abs(box.min_x), std::abs(box.max_x));
    const double y = std::max(std::abs(box.min_y), std::abs(box.max_y));
    const double room = 1e-9 * ((std::abs(m) + 1) * x + y + std::abs(k)) + 1e-300;
    return (most + room) / chord.norm * (1 + 1e-9);
}

void DouglasPeucker::build_bounds() {
    leaf_count_ = 0;
    table_levels_ = 0;
    if (points_.size() < tree_from)
        return;
    const std::size_t blocks = (points_.size() + block_size - 1) / block_size;
    leaf_count_ = std::bit_ceil(blocks);
    table_levels_ = static_cast<std::size_t>(std::bit_width(blocks));
    blocks_ = blocks;
    Bounds* const tree = tree_.reserve(2 * leaf_count_);
    Bounds* const table = table_.reserve((table_levels_ - 1) * blocks);
    const Bounds empty{infinity, -infinity, infinity, -infinity,
                       infinity, -infinity, infinity, -infinity};
    for (std::size_t block = 0; block < blocks; ++block) {
        Bounds leaf = empty;
        const std::size_t end = std::min(points_.size(), (block + 1) * block_size);
        for (std::size_t i = block * block_size; i < end; ++i) {
            const geom::Point p = points_[i];
            leaf.min_x = std::min(leaf.min_x, p.x);
            leaf.max_x = std::max(leaf.max_x, p.x);
            leaf.min_y = std::min(leaf.min_y, p.y);
            leaf.max_y = std::max(leaf.max_y, p.y);
            leaf.min_u = std::min(leaf.min_u, p.x + p.y);
            leaf.max_u = std::max(leaf.max_u, p.x + p.y);
            leaf.min_v = std::min(leaf.min_v, p.x - p.y);
            leaf.max_v = std::max(leaf.max_v, p.x - p.y);
        }
        tree[leaf_count_ + block] = leaf;
    }
    std::fill(tree + leaf_count_ + blocks, tree + 2 * leaf_count_, empty);
    for (std::size_t node = leaf_count_ - 1; node >= 1; --node)
        tree[node] = merged(tree[2 * node], tree[2 * node + 1]);
    // Runs of 2, 4, ... blocks from every block (a single block is its leaf): the box over any
    // run of blocks is then the merge of two of them.
    for (std::size_t level = 1; level < table_levels_; ++level) {
        const std::size_t half = std::size_t{1} << (level - 1);
        for (std::size_t i = 0; i + 2 * half <= blocks; ++i)
            table[(level - 1) * blocks + i] =
                merged(run_of_blocks(level - 1, i), run_of_blocks(level - 1, i + half));
    }
}

} // namespace vantrel::planning
