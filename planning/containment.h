#pragma once
// Which subpaths lie inside which: the test samples 101 points of each path along its drawn
// length and checks the inner's samples against a scanline structure over the outer's. Boxes,
// samples and structures are made once per subpath and answers are kept per pair, so asking
// again costs a lookup and gives the same answer a fresh test would.
#include "planning/vector_montonizer.h"
#include "platform/geom/path.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vantrel::planning {

// The 101 fractions i / 100, i = 0..100, at which outlines are sampled.
std::span<const double> hundredth_fractions();

class Containment {
public:
    // paths must outlive this object.
    explicit Containment(std::span<const geom::Path> paths);
    ~Containment();

    // True when path inner lies wholly inside path outer (a path is never inside an equal one).
    bool is_inside(std::size_t inner, std::size_t outer);
    const geom::BBox& box(std::size_t id) const { return boxes_[id]; }
    // For every path, the ids whose box its box contains (itself left out), ascending; every
    // pair that can be inside comes from these lists.
    std::vector<std::vector<std::size_t>> box_candidates() const;

    std::size_t tests_run() const { return tests_run_; }

    // The 101 sample points at the fractions i / 100 of the drawn length, with the coarse
    // length tolerance the containment test uses.
    static std::vector<geom::Point> samples(const geom::Path& path);

private:
    const std::vector<geom::Point>& samples_of(std::size_t id);
    VectorMontonizer& structure_of(std::size_t id);

    std::span<const geom::Path> paths_;
    std::vector<geom::BBox> boxes_;
    std::vector<std::optional<std::vector<geom::Point>>> samples_;
    std::vector<std::unique_ptr<VectorMontonizer>> structures_;
    std::unordered_map<std::size_t, bool> answers_;
    std::size_t tests_run_ = 0;
};

} // namespace vantrel::planning
