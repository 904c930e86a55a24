#pragma once
// PltLoader: HPGL plot files into black polylines in scene units. Coordinates are taken as
// written (plotter units read as 1/1000 inch), polylines that meet end to start are joined,
// and the drawing is flipped and shifted into the positive quadrant with a margin of 50.
#include "kernel/elements/file_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {
class Device;
}

namespace vantrel::io {

struct PltPoint {
    std::int64_t x = 0, y = 0;
    constexpr bool operator==(const PltPoint&) const = default;
};

struct PltPolyline {
    std::vector<PltPoint> points;
    bool closed = false;
};

// The finished polylines of a drawing, joined as they come. A new polyline is compared with
// the finished ones in their order: one that it starts at the end of comes first, one that it
// ends at the start of comes after; each joined one leaves the list, the search goes on with
// the ones after it, and the result goes to the end. A polyline that ends where it starts is
// not joined. The ends are indexed by point, so n polylines take time linear in n.
class PolylineJoiner {
public:
    // Fewer than two points add nothing.
    void add(std::vector<PltPoint> points);
    // Added as it is, and joined onto later like the others.
    void add_unjoined(PltPolyline polyline);
    std::vector<PltPolyline> take();

private:
    struct PointHash {
        std::size_t operator()(const PltPoint& p) const noexcept;
    };
    using Index = std::unordered_map<PltPoint, std::vector<std::size_t>, PointHash>;
    // The first live polyline at or after `from` with its end (in `index`) at p.
    std::optional<std::size_t> first_at(const Index& index, const PltPoint& p,
                                        std::size_t from) const;
    void push(PltPolyline polyline);

    std::vector<PltPolyline> items_;
    std::vector<bool> live_;
    Index fronts_, backs_;
};

// The instructions of an HPGL text read into finished polylines, in file units (y up).
// Unsupported instructions are reported through `report`, which may be empty. ParseError
// (offset into text) for a parameter that is not a whole number or a PU with one parameter.
struct PltDrawing {
    std::vector<PltPolyline> polylines;
    std::int64_t max_y = -999999;
    std::int64_t min_x = 999999;
    bool has_points = false;
};
PltDrawing read_plt(std::string_view text, const elements::LoadOptions& options = {});

class PltLoader final : public elements::Loader {
public:
    std::vector<elements::FileType> load_types() const override;
    elements::LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                               const elements::LoadOptions& options) const override;
};

// Registry entry "PltLoader" under "load".
void register_plt_loader(Device& kernel);

} // namespace vantrel::io
