/*
 * Answers whether one subpath lies wholly inside another. The constructor records each subpath's
 * box, closedness and fingerprint once. is_inside rejects a pair by identity, an open outer, box
 * containment or exact equality before the sampled test runs. Samples are made on first use and
 * kept per id. The scanline structure is rebuilt only when the outer changes and is reset before
 * every test.
 */
#include "planning/containment.h"

#include <array>
#include <bit>

namespace vantrel::planning {

namespace {
// A loose tolerance, because segment lengths only spread the samples along the outline; each
// sample is still placed on its own segment.
constexpr double coarse_length_error = 10000.0;
// No halving is forced: with the coarse error one halving is made, ten evaluations of the
// derivative per curve, where the arc length of a sample's place needs no more.
constexpr int coarse_length_min_depth = 0;
// Fractions 0/100 through 100/100 with both ends included, so a closed outline's start point is
// sampled twice.
constexpr std::size_t sample_count = 101;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

std::span<const double> hundredth_fractions() {
    static const std::array<double, sample_count> fractions = [] {
        std::array<double, sample_count> f{};
        for (std::size_t i = 0; i < sample_count; ++i)
            f[i] = static_cast<double>(i) / 100.0;
        return f;
    }();
    return fractions;
}

std::vector<geom::Point> Containment::samples(const geom::Path& path) {
    return path.points_at_fractions(hundredth_fractions(), coarse_length_error,
                                    coarse_length_min_depth);
}

std::uint64_t Containment::fingerprint(const geom::Path& path) {
    // Hashes the segment count, each segment's kind, and the exact bits of its end point. Control
    // points are not hashed, so is_inside confirms a fingerprint match with a full comparison.
    std::uint64_t h = path.size();
    for (const geom::Segment& s : path) {
        const geom::Point end = geom::end_point(s);
        h = mix(h, s.index());
        h = mix(h, std::bit_cast<std::uint64_t>(end.x));
        h = mix(h, std::bit_cast<std::uint64_t>(end.y));
    }
    return h;
}

bool Containment::is_closed(const geom::Path& subpath) {
    if (subpath.empty())
        return false;
    if (std::holds_alternative<geom::Close>(subpath[subpath.size() - 1]))
        return true;
    const auto first = subpath.first_point(), last = subpath.last_point();
    // A path with no points is not closed. The ends are compared exactly, with no tolerance.
    return first && last && *first == *last;
}

Containment::Containment(const SubpathSource& paths)
    : paths_(paths)
    , samples_(paths.size()) {
    boxes_.reserve(paths.size());
    closed_.reserve(paths.size());
    fingerprints_.reserve(paths.size());
    // Reused for every id, so its storage is allocated only once.
    geom::Path p;
    for (std::size_t id = 0; id < paths.size(); ++id) {
        paths.subpath_into(id, p);
        boxes_.push_back(p.bbox());
        closed_.push_back(is_closed(p) ? 1 : 0);
        fingerprints_.push_back(fingerprint(p));
    }
}

const std::vector<geom::Point>& Containment::samples_of(std::size_t id) {
    std::vector<geom::Point>& kept = samples_[id];
    // An empty vector means the id has not been sampled yet, or was forgotten.
    if (kept.empty()) {
        paths_.subpath_into(id, sampled_);
        kept = samples(sampled_);
        ++samplings_;
    }
    return kept;
}

void Containment::forget(std::size_t id) {
    // Assigning {} would keep the capacity.
    std::vector<geom::Point>().swap(samples_[id]);
}

bool Containment::samples_inside(std::size_t inner, std::size_t outer) {
    ++tests_run_;
    // Testing many inners against the same outer in a row reuses the built structure.
    if (structure_outer_ != outer) {
        structure_.clear();
        structure_.add_cluster(samples_of(outer));
        structure_outer_ = outer;
    }
    // Every test sees the structure as freshly built: its crossing order depends on the
    // direction the scanline last moved in.
    structure_.reset();
    // The first sample outside the outer ends the test.
    for (const geom::Point p : samples_of(inner))
        if (!structure_.is_point_inside(p.x, p.y))
            return false;
    return true;
}

bool Containment::is_inside(std::size_t inner, std::size_t outer) {
    const geom::BBox &in = boxes_[inner], &out = boxes_[outer];
    // The cheap checks come first; an open path holds nothing.
    if (inner == outer || !closed_[outer] || !out.contains(in))
        return false;
    // An equal box and fingerprint only lead to the full comparison; a path is never inside an
    // equal one.
    if (in == out && fingerprints_[inner] == fingerprints_[outer] &&
        paths_.subpath(inner) == paths_.subpath(outer))
        return false;
    return samples_inside(inner, outer);
}

} // namespace vantrel::planning
