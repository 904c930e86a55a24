#pragma once
// Which subpaths lie inside which. Only a closed subpath can hold another. A test samples 101
// points of the inner path along its drawn length and checks them against a scanline structure
// over the outer's samples. Each subpath is sampled when first asked about and its samples kept
// until forget(), so a subpath tested against many outers is sampled once; the structure is
// kept for the last outer asked.
#include "planning/subpath_source.h"
#include "planning/vector_montonizer.h"
#include "platform/geom/path.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

// The 101 fractions i / 100, i = 0..100, at which outlines are sampled.
std::span<const double> hundredth_fractions();

class Containment {
public:
    // The source must outlive this object.
    explicit Containment(const SubpathSource& paths);

    // True when path inner lies wholly inside path outer: outer is closed, its box holds
    // inner's, and a path is never inside an equal one.
    bool is_inside(std::size_t inner, std::size_t outer);
    // The sampled test alone, for a pair whose boxes and closedness the caller has checked.
    bool samples_inside(std::size_t inner, std::size_t outer);

    std::size_t size() const { return boxes_.size(); }
    const geom::BBox& box(std::size_t id) const { return boxes_[id]; }
    bool closed(std::size_t id) const { return closed_[id] != 0; }
    // Equal paths have equal fingerprints; unequal ones rarely do.
    std::uint64_t fingerprint(std::size_t id) const { return fingerprints_[id]; }
    // Drops the samples kept for id; they are made again if asked for.
    void forget(std::size_t id);

    std::size_t tests_run() const { return tests_run_; }
    std::size_t samplings() const { return samplings_; }

    // A subpath that ends with a close or where it started.
    static bool is_closed(const geom::Path& subpath);
    // The 101 sample points at the fractions i / 100 of the drawn length. Segment lengths are
    // coarse estimates (one halving of a Gauss-Legendre rule); within a segment its own
    // parameter places the point, so every sample lies on the outline.
    static std::vector<geom::Point> samples(const geom::Path& path);
    static std::uint64_t fingerprint(const geom::Path& path);

private:
    const std::vector<geom::Point>& samples_of(std::size_t id);

    const SubpathSource& paths_;
    std::vector<geom::BBox> boxes_;
    std::vector<char> closed_;
    std::vector<std::uint64_t> fingerprints_;
    std::vector<std::vector<geom::Point>> samples_; // by id; empty until asked for
    geom::Path sampled_;                            // the subpath being sampled, its storage kept
    std::optional<std::size_t> structure_outer_;
    VectorMontonizer structure_;
    std::size_t tests_run_ = 0, samplings_ = 0;
};

} // namespace vantrel::planning
