#pragma once
// One event of a plotter point stream.
#include <fmt/format.h>
#include <ostream>

namespace vantrel::planning {

// Pen flags of the cutting plotter's stream.
inline constexpr int flag_travel = 0;
inline constexpr int flag_cut = 1;
// The last point of a closed path, past its closing point; the pen is lifted there.
inline constexpr int flag_closing_overcut = 2;

// (x, y) in scene units (1/1000 inch), x right and y down. The curve plotter's flag is one of
// the three above; a raster stream carries its pixel value in the same place. A bare (x, y)
// from a sampler or plot_line is a cut point, and enters a stream with flag_cut.
struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
    int flag = flag_cut;

    constexpr bool operator==(const PlotPoint&) const = default;
};

// "(x, y, flag)" with the shortest round-trip digits, for test messages and dumps.
inline std::ostream& operator<<(std::ostream& out, const PlotPoint& p) {
    return out << fmt::format("({}, {}, {})", p.x, p.y, p.flag);
}

} // namespace vantrel::planning
