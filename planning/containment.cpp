#include "planning/containment.h"

#include "planning/box_nesting_index.h"

#include <algorithm>
#include <array>

namespace vantrel::planning {

namespace {
constexpr double coarse_length_error = 10000.0;
constexpr std::size_t sample_count = 101;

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
    return path.points_at_fractions(hundredth_fractions(), coarse_length_error);
}

bool Containment::is_closed(const geom::Path& subpath) {
    if (subpath.empty())
        return false;
    if (std::holds_alternative<geom::Close>(subpath[subpath.size() - 1]))
        return true;
    const auto first = subpath.first_point(), last = subpath.last_point();
    return first && last && *first == *last;
}

Containment::Containment(const SubpathSource& paths)
    : paths_(paths) {
    boxes_.reserve(paths.size());
    closed_.reserve(paths.size());
    for (std::size_t id = 0; id < paths.size(); ++id) {
        const geom::Path p = paths.subpath(id);
        boxes_.push_back(p.bbox());
        closed_.push_back(is_closed(p) ? 1 : 0);
    }
}

bool Containment::may_hold(std::size_t inner, std::size_t outer) const {
    const geom::BBox &in = boxes_[inner], &out = boxes_[outer];
    if (inner == outer || !closed_[outer] || !out.contains(in))
        return false;
    return !(in == out && paths_.subpath(inner) == paths_.subpath(outer));
}

bool Containment::samples_inside(const geom::Path& inner, VectorMontonizer& structure) {
    ++tests_run_;
    // Every test sees the structure as freshly built: its crossing order depends on the
    // direction the scanline last moved in.
    structure.reset();
    for (const geom::Point p : samples(inner))
        if (!structure.is_point_inside(p.x, p.y))
            return false;
    return true;
}

bool Containment::is_inside(std::size_t inner, std::size_t outer) {
    if (!may_hold(inner, outer))
        return false;
    VectorMontonizer structure;
    structure.add_cluster(samples(paths_.subpath(outer)));
    return samples_inside(paths_.subpath(inner), structure);
}

std::vector<std::vector<std::uint32_t>> Containment::inside_lists() {
    std::vector<std::vector<std::uint32_t>> out(paths_.size());
    const BoxNestingIndex index(boxes_);
    std::vector<std::uint32_t> candidates;
    for (std::size_t outer = 0; outer < paths_.size(); ++outer) {
        if (!closed_[outer])
            continue;
        candidates.clear();
        index.boxes_inside(boxes_[outer], candidates);
        std::erase_if(candidates, [&](std::uint32_t inner) { return !may_hold(inner, outer); });
        if (candidates.empty())
            continue;
        // One structure per outer, built when something may lie inside it and dropped after.
        VectorMontonizer structure;
        structure.add_cluster(samples(paths_.subpath(outer)));
        for (const std::uint32_t inner : candidates)
            if (samples_inside(paths_.subpath(inner), structure))
                out[outer].push_back(inner);
        std::sort(out[outer].begin(), out[outer].end());
    }
    return out;
}

} // namespace vantrel::planning
