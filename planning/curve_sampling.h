#pragma once
// Sampling of Bezier pieces for the curve plotter, and the values that one plot_path call
// shares among its segments. A PlotState is held by that call's coroutine frame alone, so two
// streams (two devices plotting at once) never see each other's compensations or last point.
#include "planning/douglas_peucker.h"
#include "planning/plot_point.h"
#include "platform/geom/point.h"
#include "platform/geom/segment.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::planning {

struct PlotState {
    // Scene units.
    double angle_compensate = 40.0;
    double close_compensate = 40.0;
    // The kept point before the end of the most recently sampled curve piece.
    std::optional<geom::Point> last_point;
    // Set after a sharp corner: the next segment starts angle_compensate in.
    bool compensate = false;
    // Straight-line points waiting to be thinned together.
    std::vector<geom::Point> batch;

    // Scratch space reused from segment to segment.
    DouglasPeucker thinner;
    std::vector<geom::Point> samples;
    std::vector<geom::CubicBezier> pieces;
    std::vector<geom::CubicBezier> slices;

    // Back to the values of a new state, keeping the buffers' memory.
    void reset();
    // Memory the buffers hold.
    std::size_t retained_bytes() const;
};

// A PlotState for one stream: taken from this thread's stock of states that ended streams gave
// back, or new, and given back when the stream ends or is dropped. A long straight run's batch
// and bounds take megabytes, and memory fresh from the system costs a page fault for every
// 4 KiB the first time it is written: on a 10k-line zig-zag that was a third of its slowest
// step. One lease holds a state at a time; a state holding more than stock_limit_bytes goes
// back to the system.
class PlotStateLease {
public:
    static constexpr std::size_t stock_size = 2;
    static constexpr std::size_t stock_limit_bytes = std::size_t{32} << 20;

    PlotStateLease();
    ~PlotStateLease();
    PlotStateLease(const PlotStateLease&) = delete;
    PlotStateLease& operator=(const PlotStateLease&) = delete;

    PlotState& operator*() const { return *state_; }

private:
    std::unique_ptr<PlotState> state_;
};

// Splits a cubic where its x or its y turns, in integer end coordinates: the start and end are
// cut toward zero, each piece's end is rounded to the nearest whole numbers (halves up) and
// its control points are scaled to the rounded ends. Pieces whose ends are equal are left out.
// Appends to out.
void split_cubic_at_turns(const geom::CubicBezier& cubic, std::vector<geom::CubicBezier>& out);

// One piece sampled about every sample_spacing units, the samples cut toward zero; with
// compensate, samples count only once the curve has run angle_compensate from its start. The
// piece's end is always the last sample. The thinned samples are appended to out with
// flag_cut, and last_point is updated.
void plot_quad_bezier_seg(PlotState& state, const geom::QuadraticBezier& piece, bool compensate,
                          std::vector<PlotPoint>& out);
void plot_cubic_bezier_seg(PlotState& state, const geom::CubicBezier& piece, bool compensate,
                           std::vector<PlotPoint>& out);

void plot_quad_bezier(PlotState& state, const geom::QuadraticBezier& curve, bool compensate,
                      std::vector<PlotPoint>& out);
// The cubic split at its turns; only the first piece sampled is compensated.
void plot_cubic_bezier(PlotState& state, const geom::CubicBezier& curve, bool compensate,
                       std::vector<PlotPoint>& out);

} // namespace vantrel::planning
