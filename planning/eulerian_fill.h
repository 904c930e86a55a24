#pragma once
// Horizontal hatch of closed outlines, joined into few strokes so the tool rarely lifts.
#include "platform/geom/point.h"

#include <span>
#include <vector>

namespace vantrel::planning {

class EulerianFill {
public:
    // Scene units (1/1000 inch). Spacings below this are refused: they hang or explode.
    static constexpr double min_distance = 1.0;

    // distance: rung spacing. Throws ValueError when it is below min_distance or not finite.
    explicit EulerianFill(double distance);

    // Hatch strokes of the closed polygon through points (closed back to the first point).
    std::vector<std::vector<geom::Point>> get_fill(std::span<const geom::Point> points) const;
    // The same for several closed polygons taken together under the even-odd rule (an outline
    // and its holes): rungs join crossings of any of them.
    std::vector<std::vector<geom::Point>>
    get_fill(std::span<const std::vector<geom::Point>> outlines) const;

    double distance() const { return distance_; }

private:
    double distance_;
};

} // namespace vantrel::planning
