/*
 * Builds and evaluates elliptical arcs. The endpoint constructor works out the centre form
 * (centre, theta, delta) by the SVG conversion steps, and from_centre goes the other way. Both
 * fill a Form that only the new arc holds. point, derivative, bbox, length and the cubic slices
 * read the centre form, but t = 0 and t = 1 return the stored ends exactly. reversed and
 * transformed copy the arc, call detach so that the Form shared with other copies is left alone,
 * and then rewrite their own Form.
 */
#include "platform/geom/arc.h"

#include "platform/geom/angle.h"
#include "platform/geom/curve_length.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::geom {

namespace {

constexpr double pi = std::numbers::pi;

// cos and sin of an angle in degrees, exact at multiples of 90 degrees.
void cos_sin_degrees(double deg, double& co, double& si) {
    const double q = deg / 90.0;
    // Only whole quarter turns use the table, and the 1e15 bound keeps q in the range where a
    // double holds integers exactly. For example, -90 gives q = -1, fmod gives -1, k becomes 3,
    // and the result is (0, -1).
    if (std::isfinite(q) && q == std::nearbyint(q) && std::fabs(q) < 1e15) {
        long k = static_cast<long>(std::fmod(q, 4.0));
        if (k < 0)
            k += 4;
        static constexpr double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        co = cs[k][0];
        si = cs[k][1];
        return;
    }
    // Any other angle uses plain trig. At 90 degrees that would give cos of about 6e-17 instead of
    // 0, which is why quarter turns take the table.
    co = std::cos(radians(deg));
    si = std::sin(radians(deg));
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

Arc::Arc(Point start, Point end, double rx, double ry, double rotation_degrees, bool large_arc,
         bool sweep)
    : form_(std::make_shared<Form>()) {
    // The Form starts out degenerate (its default), so each early return below leaves the arc a
    // straight line with its centre at the midpoint.
    Form& f = *form_;
    f.start_ = start;
    f.end_ = end;
    f.rx_ = std::fabs(rx);
    f.ry_ = std::fabs(ry);
    f.rotation_degrees_ = rotation_degrees;
    f.large_arc_ = large_arc;
    f.sweep_ = sweep;
    cos_sin_degrees(f.rotation_degrees_, f.cos_r_, f.sin_r_);
    f.centre_ = lerp(start, end, 0.5);
    if (start == end || f.rx_ == 0.0 || f.ry_ == 0.0 || !finite(start) || !finite(end) ||
        !std::isfinite(f.rx_) || !std::isfinite(f.ry_) || !std::isfinite(f.rotation_degrees_))
        return; // degenerate: a line, or nothing when the ends coincide
    // SVG 1.1 F.6.5, step 1: the start in the ellipse's frame, centred between the ends.
    const double dx2 = (start.x - end.x) / 2, dy2 = (start.y - end.y) / 2;
    // Rotates the half-difference of the ends by minus the x-axis rotation.
    const double x1p = f.cos_r_ * dx2 + f.sin_r_ * dy2;
    const double y1p = -f.sin_r_ * dx2 + f.cos_r_ * dy2;
    // F.6.6: radii too small to reach are scaled up until the ends are a diameter apart. The
    // slack keeps the correction idempotent, so written and re-read radii stay the same.
    const double lambda = (x1p * x1p) / (f.rx_ * f.rx_) + (y1p * y1p) / (f.ry_ * f.ry_);
    if (lambda > 1.0 + 1e-12) {
        // For example, ends 10 apart with radius 1 give x1p = -5 and lambda = 25, so s = 5 and
        // both radii become 5.
        const double s = std::sqrt(lambda);
        // If scaling would overflow, the arc stays degenerate and is drawn as its chord.
        if (!std::isfinite(f.rx_ * s) || !std::isfinite(f.ry_ * s))
            return;
        f.rx_ *= s;
        f.ry_ *= s;
    }
    const double rx2 = f.rx_ * f.rx_, ry2 = f.ry_ * f.ry_;
    const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // After scaling, num can drop below zero only by rounding, so it is clamped; the centre then
    // sits at the midpoint. den is zero only when x1p and y1p are both zero.
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
    // The sign decides which of the two candidate centres matches the flags.
    if (f.large_arc_ == f.sweep_)
        coef = -coef;
    const double cxp = coef * f.rx_ * y1p / f.ry_;
    const double cyp = -coef * f.ry_ * x1p / f.rx_;
    f.centre_ = {f.cos_r_ * cxp - f.sin_r_ * cyp + (start.x + end.x) / 2,
                 f.sin_r_ * cxp + f.cos_r_ * cyp + (start.y + end.y) / 2};
    // u and v run from the centre to the start and to the end in unit-circle coordinates. theta is
    // the angle of u, and delta is the signed angle from u to v, found as atan2 of their cross and
    // dot products, in (-pi, pi].
    const double ux = (x1p - cxp) / f.rx_, uy = (y1p - cyp) / f.ry_;
    const double vx = (-x1p - cxp) / f.rx_, vy = (-y1p - cyp) / f.ry_;
    f.theta_ = std::atan2(uy, ux);
    f.delta_ = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    // Forces the turn direction to match sweep. For the half circle from (0, 0) to (10, 0), delta
    // comes out as pi; with sweep 0 it becomes -pi.
    if (!f.sweep_ && f.delta_ > 0)
        f.delta_ -= 2 * pi;
    else if (f.sweep_ && f.delta_ < 0)
        f.delta_ += 2 * pi;
    f.degenerate_ = !(std::isfinite(f.theta_) && std::isfinite(f.delta_) && finite(f.centre_));
}

Arc Arc::from_centre(Point centre, double rx, double ry, double rotation, double theta,
                     double delta) {
    // Starts from the blank arc and detaches before writing, so the shared blank Form never
    // changes.
    Arc a;
    a.detach();
    Form& f = *a.form_;
    f.centre_ = centre;
    f.rx_ = std::fabs(rx);
    f.ry_ = std::fabs(ry);
    f.rotation_degrees_ = degrees(rotation);
    f.cos_r_ = std::cos(rotation);
    f.sin_r_ = std::sin(rotation);
    f.theta_ = theta;
    f.delta_ = delta;
    // The flags follow from delta: more than pi is a large arc, and positive is sweep 1.
    f.large_arc_ = std::fabs(delta) > pi;
    f.sweep_ = delta > 0;
    f.start_ = a.point_at_angle(theta);
    f.end_ = a.point_at_angle(theta + delta);
    // The ends are computed before this check, so a zero radius or zero sweep still has real ends.
    // A degenerate result reports a zero delta.
    f.degenerate_ = f.rx_ == 0.0 || f.ry_ == 0.0 || delta == 0.0 || !std::isfinite(delta);
    if (f.degenerate_)
        f.delta_ = 0.0;
    return a;
}

double Arc::rotation() const {
    return radians(form_->rotation_degrees_);
}

Point Arc::point_at_angle(double u) const {
    const Form& f = *form_;
    const double cu = std::cos(u), su = std::sin(u);
    return {f.centre_.x + f.rx_ * cu * f.cos_r_ - f.ry_ * su * f.sin_r_,
            f.centre_.y + f.rx_ * cu * f.sin_r_ + f.ry_ * su * f.cos_r_};
}

Point Arc::derivative_at_angle(double u) const {
    const Form& f = *form_;
    const double cu = std::cos(u), su = std::sin(u);
    return {-f.rx_ * su * f.cos_r_ - f.ry_ * cu * f.sin_r_,
            -f.rx_ * su * f.sin_r_ + f.ry_ * cu * f.cos_r_};
}

// t = 0 and t = 1 return the stored ends, not trig values, so they equal start() and end() bit for
// bit.
Point Arc::point(double t) const {
    const Form& f = *form_;
    if (t == 0.0)
        return f.start_;
    if (t == 1.0)
        return f.end_;
    if (f.degenerate_)
        return lerp(f.start_, f.end_, t);
    return point_at_angle(f.theta_ + t * f.delta_);
}

Point Arc::derivative(double t) const {
    const Form& f = *form_;
    if (f.degenerate_)
        return f.end_ - f.start_;
    // Chain rule: u = theta + t delta, so d/dt is d/du times delta. A degenerate arc's derivative
    // is the constant chord, matching its lerp.
    return derivative_at_angle(f.theta_ + t * f.delta_) * f.delta_;
}

BBox Arc::bbox() const {
    const Form& f = *form_;
    BBox b(f.start_, f.end_);
    if (f.degenerate_)
        return b;
    // ux is where dx/du = 0 and uy is where dy/du = 0. Adding pi to each gives the opposite
    // extremum.
    const double ux = std::atan2(-f.ry_ * f.sin_r_, f.rx_ * f.cos_r_);
    const double uy = std::atan2(f.ry_ * f.cos_r_, f.rx_ * f.sin_r_);
    const double candidates[4] = {ux, ux + pi, uy, uy + pi};
    for (double u : candidates) {
        // Angular distance from theta along the direction of travel, in [0, 2 pi).
        double off = f.delta_ > 0 ? u - f.theta_ : f.theta_ - u;
        off = std::fmod(off, 2 * pi);
        if (off < 0)
            off += 2 * pi;
        if (off <= std::fabs(f.delta_))
            b.include(point_at_angle(u));
    }
    return b;
}

double Arc::length(double error, int min_depth) const {
    const Form& f = *form_;
    if (f.degenerate_)
        return distance(f.start_, f.end_);
    // A circle's length is exact; other arcs pass derivative(t) over t in [0, 1] to
    // detail::curve_length.
    if (f.rx_ == f.ry_)
        return f.rx_ * std::fabs(f.delta_);
    return detail::curve_length([this](double t) { return derivative(t); }, 0.0, 1.0, error,
                                min_depth);
}

Arc Arc::reversed() const {
    Arc r = *this;
    // Detaches before writing so that this arc keeps its own Form.
    r.detach();
    const Form& from = *form_;
    Form& to = *r.form_;
    std::swap(to.start_, to.end_);
    to.sweep_ = !from.sweep_;
    // The new arc starts at the old end angle and runs back. large_arc is unchanged because
    // |delta| is the same. A degenerate arc keeps its zero angles.
    if (!from.degenerate_) {
        to.theta_ = from.theta_ + from.delta_;
        to.delta_ = -from.delta_;
    }
    return r;
}

Arc Arc::transformed(const Matrix& m) const {
    Arc r = *this;
    r.detach();
    const Form& from = *form_;
    Form& to = *r.form_;
    to.start_ = m.apply(from.start_);
    to.end_ = m.apply(from.end_);
    to.centre_ = m.apply(from.centre_);
    if (from.degenerate_)
        return r;
    // L = linear part of m times the ellipse's axes; the ellipse point is centre + L (cos u,
    // sin u). Closed-form 2x2 SVD: L = R(phi) diag(sx, sy) R(th), sy < 0 for a mirror.
    const double l00 = m.a * from.rx_ * from.cos_r_ + m.c * from.rx_ * from.sin_r_;
    const double l01 = -m.a * from.ry_ * from.sin_r_ + m.c * from.ry_ * from.cos_r_;
    const double l10 = m.b * from.rx_ * from.cos_r_ + m.d * from.rx_ * from.sin_r_;
    const double l11 = -m.b * from.ry_ * from.sin_r_ + m.d * from.ry_ * from.cos_r_;
    const double e = (l00 + l11) / 2, f = (l00 - l11) / 2;
    const double g = (l10 + l01) / 2, h = (l10 - l01) / 2;
    const double q = std::hypot(e, h), s = std::hypot(f, g);
    // Example: a circle of radius 5 under scale(2, 3) gives l00 = 10 and l11 = 15, so e = 12.5 and
    // f = -2.5. Then q = 12.5 and s = 2.5, so sx = 15 and sy = 10, with phi = pi / 2 and th = -pi
    // / 2. sy is negative exactly when the determinant q squared minus s squared is, that is,
    // under a mirror.
    const double sx = q + s, sy = q - s;
    const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
    const double th = (a2 - a1) / 2, phi = (a2 + a1) / 2;
    to.rx_ = sx;
    to.ry_ = std::fabs(sy);
    to.rotation_degrees_ = degrees(phi);
    to.cos_r_ = std::cos(phi);
    to.sin_r_ = std::sin(phi);
    if (sy >= 0) {
        to.theta_ = from.theta_ + th;
        to.delta_ = from.delta_;
    } else {
        // A mirror reverses the direction of the parameter, so both theta and delta change sign.
        to.theta_ = -(from.theta_ + th);
        to.delta_ = -from.delta_;
    }
    // Keeps theta in [-pi, pi] after the shift.
    to.theta_ = std::remainder(to.theta_, 2 * pi);
    to.sweep_ = to.delta_ > 0;
    to.degenerate_ = !(to.rx_ > 0.0 && to.ry_ > 0.0) || !std::isfinite(to.theta_) ||
                     !std::isfinite(to.rx_) || !std::isfinite(to.ry_);
    // A singular map such as scale(0) flattens the ellipse. The image is then treated as the line
    // between the mapped ends.
    if (to.degenerate_) {
        to.rx_ = to.ry_ = 0.0;
        to.theta_ = to.delta_ = 0.0;
        to.centre_ = lerp(to.start_, to.end_, 0.5);
    }
    return r;
}

int Arc::cubic_count(double max_slice) const {
    const Form& f = *form_;
    if (f.degenerate_)
        return f.start_ == f.end_ ? 0 : 1;
    // A max_slice that is zero, negative or NaN falls back to quarter turns.
    if (!(max_slice > 0.0))
        max_slice = pi / 2;
    // The 1e-12 slack stops a rounding excess from adding a piece: a sweep of exactly pi at pi / 2
    // stays 2 pieces, and 3 pi / 2 gives 3.
    const double n = std::ceil(std::fabs(f.delta_) / max_slice - 1e-12);
    return static_cast<int>(std::clamp(n, 1.0, 65536.0));
}

CubicBezier Arc::slice_cubic(double u0, double u1, bool first, bool last) const {
    const double s = u1 - u0;
    // The tangent length 4/3 tan(s/4) of the unit circle, carried over by the ellipse's affine
    // map; it keeps a quarter slice within 2.7e-4 of the radius.
    const double alpha = 4.0 / 3.0 * std::tan(s / 4);
    // The first and last pieces use the stored ends, so the cubic chain meets the neighbouring
    // segments exactly.
    const Point p0 = first ? form_->start_ : point_at_angle(u0);
    const Point p3 = last ? form_->end_ : point_at_angle(u1);
    return {p0, p0 + derivative_at_angle(u0) * alpha, p3 - derivative_at_angle(u1) * alpha, p3};
}

} // namespace vantrel::geom
