#pragma once
// Which subpaths lie inside which. Only a closed subpath can hold another; the pairs worth
// testing come from an index of boxes inside boxes, and each test samples 101 points of the
// inner path along its drawn length and checks them against a scanline structure over the
// outer's samples. Nothing is kept per pair, so memory stays that of the boxes.
#include "planning/subpath_source.h"
#include "planning/vector_montonizer.h"
#include "platform/geom/path.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::planning {

// The 101 fractions i / 100, i = 0..100, at which outlines are sampled.
std::span<const double> hundredth_fractions();

class Containment {
public:
    // The source must outlive this object.
    explicit Containment(const SubpathSource& paths);

    // True when path inner lies wholly inside path outer: outer is closed, and a path is never
    // inside an equal one.
    bool is_inside(std::size_t inner, std::size_t outer);
    const geom::BBox& box(std::size_t id) const { return boxes_[id]; }
    // For every path, the ids of the paths inside it, ascending (empty for an open path).
    std::vector<std::vector<std::uint32_t>> inside_lists();

    std::size_t tests_run() const { return tests_run_; }

    // A subpath that ends with a close or where it started.
    static bool is_closed(const geom::Path& subpath);
    // The 101 sample points at the fractions i / 100 of the drawn length, with the coarse
    // length tolerance the containment test uses.
    static std::vector<geom::Point> samples(const geom::Path& path);

private:
    bool may_hold(std::size_t inner, std::size_t outer) const;
    bool samples_inside(const geom::Path& inner, VectorMontonizer& structure);

    const SubpathSource& paths_;
    std::vector<geom::BBox> boxes_;
    std::vector<char> closed_;
    std::size_t tests_run_ = 0;
};

} // namespace vantrel::planning
