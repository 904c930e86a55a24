/*
 * Turns curve pieces into cut points. A cubic is first split where its x or y gradient changes
 * sign, giving pieces whose ends lie on whole numbers; a quadratic is sampled whole. Each piece is
 * sampled at a step taken from its estimated length, samples truncated toward zero, thinned, and
 * appended to the output in reverse of the thinner's kept order. PlotState carries each stream's
 * compensations, last point and reusable buffers. PlotStateLease borrows one state from a
 * per-thread stock and hands it back reset when the lease is destroyed.
 */
#include "planning/curve_sampling.h"

#include "planning/curve_plotter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel::planning {

namespace {

// Each thread has its own stock, so leases on different threads never share a state; every entry
// owns one idle state.
std::vector<std::unique_ptr<PlotState>>& stock() {
    thread_local std::vector<std::unique_ptr<PlotState>> states;
    return states;
}

// Truncation moves toward zero on both sides of the axis: -10.7 becomes -10, not -11.
geom::Point cut(geom::Point p) {
    return {std::trunc(p.x), std::trunc(p.y)};
}

// Length estimate of a piece: the chord to t = 0.2, then chords at steps of 0.1 to the end.
template <class Curve> double estimated_length(const Curve& curve) {
    // The first chord spans t = 0 to 0.2, skipping t = 0.1; a straight piece of length 100 sums 20
    // + 8 × 10 = 100.
    geom::Point previous = curve.point(0.2);
    double length = geom::distance(curve.start, previous);
    for (int i = 3; i <= 10; ++i) {
        const geom::Point p = curve.point(i / 10.0);
        length += geom::distance(previous, p);
        previous = p;
    }
    return length;
}

template <class Curve>
void sample_piece(PlotState& state, const Curve& curve, bool compensate,
                  std::vector<PlotPoint>& out) {
    const double length = estimated_length(curve);
    // A zero, negative, NaN or infinite estimate emits nothing for the piece.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    // The floor on the step caps a piece at max_samples_per_piece + 1 samples plus the end,
    // whatever its size. A piece ten spacings long gets step 0.1 and samples t = 0, 0.1, …, 1.
    const double step = std::max(CurvePlotter::sample_spacing / length,
                                 1.0 / static_cast<double>(CurvePlotter::max_samples_per_piece));
    std::vector<geom::Point>& samples = state.samples;
    samples.clear();
    // With the compensation on, the samples within its distance of the start are left out;
    // the distance travelled is summed only until it is reached.
    double travelled = 0.0;
    geom::Point previous = curve.start;
    bool reached = !compensate;
    bool ended = false;
    auto take = [&](geom::Point p) {
        if (!reached) {
            travelled += geom::distance(previous, p);
            previous = p;
            // Strictly greater, so a sample lying exactly at the compensation distance is still
            // left out.
            reached = travelled > state.angle_compensate;
            if (!reached)
                return;
        }
        samples.push_back(cut(p));
    };
    // t = i * step rather than a running sum, so no drift decides whether t = 1 is reached.
    for (long i = 0;; ++i) {
        const double t = static_cast<double>(i) * step;
        // The negated test also stops the loop if the step is NaN.
        if (!(t <= 1.0))
            break;
        take(curve.point(t));
        ended = t == 1.0;
    }
    // A last step short of t = 1 would leave the knife up to one spacing before the drawn end
    // (at the end of an open path, or before a travel move).
    if (!ended && (samples.empty() || samples.back() != cut(curve.end)))
        take(curve.end);
    if (samples.empty())
        return;
    // The thinner reads all samples at once; its qualify_list holds the points it keeps.
    state.thinner.run(samples);
    const std::vector<geom::Point>& kept = state.thinner.qualify_list;
    for (auto p = kept.rbegin(); p != kept.rend(); ++p)
        out.push_back({p->x, p->y, flag_cut});
    // kept[1] is the point emitted just before the last one. With a single kept point, last_point
    // keeps its earlier value.
    if (kept.size() >= 2)
        state.last_point = kept[1];
}

} // namespace

// Only the ends are truncated; the control points stay fractional. turns holds up to two roots for
// each axis plus the closing 1.0.
void split_cubic_at_turns(const geom::CubicBezier& cubic, std::vector<geom::CubicBezier>& out) {
    // The subdivision half of the classic integer cubic rasteriser, in doubles. Its parameter
    // runs over [-1, 1]; the roots of the gradient of x and of y inside it are the turns.
    double x0 = std::trunc(cubic.start.x), y0 = std::trunc(cubic.start.y);
    const double x1 = cubic.control1.x, y1 = cubic.control1.y;
    const double x2 = cubic.control2.x, y2 = cubic.control2.y;
    const double x3 = std::trunc(cubic.end.x), y3 = std::trunc(cubic.end.y);
    const double xc = x0 + x1 - x2 - x3, xa = xc - 4 * (x1 - x2);
    const double xb = x0 - x1 - x2 + x3, xd = xb + 4 * (x1 + x2);
    const double yc = y0 + y1 - y2 - y3, ya = yc - 4 * (y1 - y2);
    const double yb = y0 - y1 - y2 + y3, yd = yb + 4 * (y1 + y2);

    double turns[5];
    int n = 0;
    // Solves a·t² − 2b·t + c = 0. When a is zero this reduces to t = c / (2b), kept only inside
    // (−1, 1); a double root (discriminant zero) adds no turn.
    auto add_turns = [&](double a, double b, double c) {
        if (a == 0.0) {
            if (std::abs(c) < 2 * std::abs(b))
                turns[n++] = c / (2.0 * b);
            return;
        }
        const double discriminant = b * b - a * c;
        if (discriminant > 0.0) {
            const double root = std::sqrt(discriminant);
            for (double t : {(b - root) / a, (b + root) / a})
                if (std::abs(t) < 1.0)
                    turns[n++] = t;
        }
    };
    add_turns(xa, xb, xc);
    add_turns(ya, yb, yc);
    // Insertion sort over at most four roots.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && turns[j - 1] > turns[j]; --j)
            std::swap(turns[j - 1], turns[j]);
    turns[n] = 1.0;

    double fx0 = x0, fy0 = y0;
    double t1 = -1.0;
    for (int i = 0; i <= n; ++i) {
        const double t2 = turns[i];
        double fx1 = (t1 * (t1 * xb - 2 * xc) - t2 * (t1 * (t1 * xa - 2 * xb) + xc) + xd) / 8 - fx0;
        double fy1 = (t1 * (t1 * yb - 2 * yc) - t2 * (t1 * (t1 * ya - 2 * yb) + yc) + yd) / 8 - fy0;
        double fx2 = (t2 * (t2 * xb - 2 * xc) - t1 * (t2 * (t2 * xa - 2 * xb) + xc) + xd) / 8 - fx0;
        double fy2 = (t2 * (t2 * yb - 2 * yc) - t1 * (t2 * (t2 * ya - 2 * yb) + yc) + yd) / 8 - fy0;
        const double fx3 = (t2 * (t2 * (3 * xb - t2 * xa) - 3 * xc) + xd) / 8;
        const double fy3 = (t2 * (t2 * (3 * yb - t2 * ya) - 3 * yc) + yd) / 8;
        fx0 -= fx3;
        fy0 -= fy3;
        // Each piece's end is rounded to the nearest whole number, and its control offsets are
        // rescaled so the piece spans that rounded end. Scaling is skipped when the span is zero,
        // which avoids dividing by zero.
        const double end_x = std::floor(fx3 + 0.5);
        const double end_y = std::floor(fy3 + 0.5);
        if (fx0 != 0.0) {
            const double scale = (x0 - end_x) / fx0;
            fx1 *= scale;
            fx2 *= scale;
        }
        if (fy0 != 0.0) {
            const double scale = (y0 - end_y) / fy0;
            fy1 *= scale;
            fy2 *= scale;
        }
        // A piece that does not move after rounding is dropped.
        if (x0 != end_x || y0 != end_y)
            out.push_back({{x0, y0}, {x0 + fx1, y0 + fy1}, {x0 + fx2, y0 + fy2}, {end_x, end_y}});
        x0 = end_x;
        y0 = end_y;
        fx0 = fx3;
        fy0 = fy3;
        t1 = t2;
    }
}

void plot_quad_bezier_seg(PlotState& state, const geom::QuadraticBezier& piece, bool compensate,
                          std::vector<PlotPoint>& out) {
    sample_piece(state, piece, compensate, out);
}

void plot_cubic_bezier_seg(PlotState& state, const geom::CubicBezier& piece, bool compensate,
                           std::vector<PlotPoint>& out) {
    sample_piece(state, piece, compensate, out);
}

void plot_quad_bezier(PlotState& state, const geom::QuadraticBezier& curve, bool compensate,
                      std::vector<PlotPoint>& out) {
    plot_quad_bezier_seg(state, curve, compensate, out);
}

void plot_cubic_bezier(PlotState& state, const geom::CubicBezier& curve, bool compensate,
                       std::vector<PlotPoint>& out) {
    state.pieces.clear();
    split_cubic_at_turns(curve, state.pieces);
    for (const geom::CubicBezier& piece : state.pieces) {
        plot_cubic_bezier_seg(state, piece, compensate, out);
        // The compensation applies at the curve's start, so only the first piece gets it.
        compensate = false;
    }
}

void PlotState::reset() {
    // Both compensations return to 40.0. The buffers are cleared but keep their capacity for the
    // next stream; the thinner is not touched here.
    angle_compensate = close_compensate = 40.0;
    last_point.reset();
    compensate = false;
    batch.clear();
    samples.clear();
    pieces.clear();
    slices.clear();
}

std::size_t PlotState::retained_bytes() const {
    // Capacities rather than sizes, so this measures the memory a stocked state would hold on to.
    return batch.capacity() * sizeof(geom::Point) + samples.capacity() * sizeof(geom::Point) +
           (pieces.capacity() + slices.capacity()) * sizeof(geom::CubicBezier) +
           thinner.retained_bytes();
}

PlotStateLease::PlotStateLease() {
    auto& states = stock();
    if (states.empty()) {
        state_ = std::make_unique<PlotState>();
    } else {
        state_ = std::move(states.back());
        states.pop_back();
    }
}

PlotStateLease::~PlotStateLease() {
    auto& states = stock();
    // A state goes back only when the stock has room and it holds no more than the limit;
    // otherwise the unique_ptr frees it. Each returned state is reset, so the next stream inherits
    // no compensation or last point.
    if (states.size() < stock_size && state_->retained_bytes() <= stock_limit_bytes) {
        state_->reset();
        states.push_back(std::move(state_));
    }
}

} // namespace vantrel::planning
