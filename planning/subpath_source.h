#pragma once
// Where the cut planner takes the subpaths it orders from: how many there are, and each one
// standalone (led by a Move without start) and in scene coordinates, made afresh at every
// call. Over elements nothing but a table of ranges is held, so ordering a design never keeps
// a second copy of all its geometry beside the joined path it builds.
#include "kernel/elements/element.h"
#include "platform/geom/path.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::planning {

// The ranges of path's subpaths the planner takes: every one that draws (not empty, not a
// Move alone), in order.
std::vector<geom::Path::Range> plannable_ranges(const geom::Path& path);
// The subpath in range as a standalone path: segments before a path's first Move get a Move
// of their own, so the subpath stays apart from whatever precedes it once reordered.
geom::Path standalone_subpath(const geom::Path& path, geom::Path::Range range);
// The same into a path the caller keeps, its segments replaced (its storage reused).
void standalone_subpath_into(const geom::Path& path, geom::Path::Range range, geom::Path& into);

class SubpathSource {
public:
    virtual ~SubpathSource() = default;
    virtual std::size_t size() const = 0;
    virtual geom::Path subpath(std::size_t id) const = 0;
    // The same into a path the caller keeps, its segments replaced: building a large path
    // from every subpath in turn then allocates nothing per subpath.
    virtual void subpath_into(std::size_t id, geom::Path& into) const { into = subpath(id); }
    // A hint that subpath id is asked for soon, so what it is read from can be fetched into
    // the cache meanwhile: first with geometry false (where it is kept), a few subpaths later
    // with geometry true (its segments). Asked in an order of their own, the subpaths of a
    // large design lie all over memory.
    virtual void prefetch(std::size_t /*id*/, bool /*geometry*/) const {}
};

// Subpaths held by the caller, standalone already; they must outlive the source.
class HeldSubpaths final : public SubpathSource {
public:
    explicit HeldSubpaths(std::span<const geom::Path> subpaths)
        : subpaths_(subpaths) {}
    std::size_t size() const override { return subpaths_.size(); }
    geom::Path subpath(std::size_t id) const override { return subpaths_[id]; }
    void subpath_into(std::size_t id, geom::Path& into) const override { into = subpaths_[id]; }

private:
    std::span<const geom::Path> subpaths_;
};

// The subpaths of the path elements (texts, pictures and null entries left out) with each
// element's matrix applied; the elements must outlive the source and stay unchanged.
class PlacedElementSubpaths final : public SubpathSource {
public:
    explicit PlacedElementSubpaths(std::span<const elements::ElementPtr> elements);
    std::size_t size() const override { return pieces_.size(); }
    geom::Path subpath(std::size_t id) const override;
    void subpath_into(std::size_t id, geom::Path& into) const override;
    void prefetch(std::size_t id, bool geometry) const override;

private:
    struct Piece {
        std::uint32_t element;
        geom::Path::Range range;
    };
    std::span<const elements::ElementPtr> elements_;
    std::vector<Piece> pieces_;
};

} // namespace vantrel::planning
