#include "planning/containment.h"

#include <algorithm>
#include <array>
#include <numeric>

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

Containment::Containment(std::span<const geom::Path> paths)
    : paths_(paths)
    , samples_(paths.size())
    , structures_(paths.size()) {
    boxes_.reserve(paths.size());
    for (const geom::Path& p : paths)
        boxes_.push_back(p.bbox());
}

Containment::~Containment() = default;

const std::vector<geom::Point>& Containment::samples_of(std::size_t id) {
    if (!samples_[id])
        samples_[id] = samples(paths_[id]);
    return *samples_[id];
}

VectorMontonizer& Containment::structure_of(std::size_t id) {
    if (!structures_[id]) {
        structures_[id] = std::make_unique<VectorMontonizer>();
        structures_[id]->add_cluster(samples_of(id));
    }
    return *structures_[id];
}

bool Containment::is_inside(std::size_t inner, std::size_t outer) {
    const geom::BBox &in = boxes_[inner], &out = boxes_[outer];
    if (out.min_x > in.min_x || out.min_y > in.min_y || out.max_x < in.max_x ||
        out.max_y < in.max_y)
        return false;
    if (in == out && paths_[inner] == paths_[outer])
        return false;
    const std::size_t key = inner * paths_.size() + outer;
    if (const auto found = answers_.find(key); found != answers_.end())
        return found->second;
    ++tests_run_;
    VectorMontonizer& structure = structure_of(outer);
    // Every test sees the structure as freshly built: its crossing order depends on the
    // direction the scanline last moved in.
    structure.reset();
    bool inside = true;
    for (const geom::Point p : samples_of(inner)) {
        if (!structure.is_point_inside(p.x, p.y)) {
            inside = false;
            break;
        }
    }
    answers_.emplace(key, inside);
    return inside;
}

std::vector<std::vector<std::size_t>> Containment::box_candidates() const {
    const std::size_t n = boxes_.size();
    std::vector<std::size_t> by_min_x(n);
    std::iota(by_min_x.begin(), by_min_x.end(), std::size_t{0});
    std::stable_sort(by_min_x.begin(), by_min_x.end(), [&](std::size_t l, std::size_t r) {
        return boxes_[l].min_x < boxes_[r].min_x;
    });
    std::vector<std::vector<std::size_t>> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t outer = by_min_x[i];
        const geom::BBox& o = boxes_[outer];
        // Boxes sharing o's min_x may sort before it; start from the first of them.
        std::size_t from = i;
        while (from > 0 && boxes_[by_min_x[from - 1]].min_x == o.min_x)
            --from;
        for (std::size_t c = from; c < n && boxes_[by_min_x[c]].min_x <= o.max_x; ++c) {
            const std::size_t inner = by_min_x[c];
            if (inner != outer && o.contains(boxes_[inner]))
                out[outer].push_back(inner);
        }
        std::sort(out[outer].begin(), out[outer].end());
    }
    return out;
}

} // namespace vantrel::planning
