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
    if (std::isfinite(q) && q == std::nearbyint(q) && std::fabs(q) < 1e15) {
        long k = static_cast<long>(std::fmod(q, 4.0));
        if (k < 0)
            k += 4;
        static constexpr double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        co = cs[k][0];
        si = cs[k][1];
        return;
    }
    co = std::cos(radians(deg));
    si = std::sin(radians(deg));
}

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

Arc::Arc(Point start, Point end, double rx, double ry, double rotation_degrees, bool large_arc,
         bool sweep)
    : start_(start)
    , end_(end)
    , rx_(std::fabs(rx))
    , ry_(std::fabs(ry))
    , rotation_degrees_(rotation_degrees)
    , large_arc_(large_arc)
    , sweep_(sweep) {
    cos_sin_degrees(rotation_degrees_, cos_r_, sin_r_);
    centre_ = lerp(start, end, 0.5);
    if (start == end || rx_ == 0.0 || ry_ == 0.0 || !finite(start) || !finite(end) ||
        !std::isfinite(rx_) || !std::isfinite(ry_) || !std::isfinite(rotation_degrees_))
        return; // degenerate: a line, or nothing when the ends coincide
    // SVG 1.1 F.6.5, step 1: the start in the ellipse's frame, centred between the ends.
    const double dx2 = (start.x - end.x) / 2, dy2 = (start.y - end.y) / 2;
    const double x1p = cos_r_ * dx2 + sin_r_ * dy2;
    const double y1p = -sin_r_ * dx2 + cos_r_ * dy2;
    // F.6.6: radii too small to reach are scaled up until the ends are a diameter apart. The
    // slack keeps the correction idempotent, so written and re-read radii stay the same.
    const double lambda = (x1p * x1p) / (rx_ * rx_) + (y1p * y1p) / (ry_ * ry_);
    if (lambda > 1.0 + 1e-12) {
        const double s = std::sqrt(lambda);
        if (!std::isfinite(rx_ * s) || !std::isfinite(ry_ * s))
            return;
        rx_ *= s;
        ry_ *= s;
    }
    const double rx2 = rx_ * rx_, ry2 = ry_ * ry_;
    const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
    if (large_arc_ == sweep_)
        coef = -coef;
    const double cxp = coef * rx_ * y1p / ry_;
    const double cyp = -coef * ry_ * x1p / rx_;
    centre_ = {cos_r_ * cxp - sin_r_ * cyp + (start.x + end.x) / 2,
               sin_r_ * cxp + cos_r_ * cyp + (start.y + end.y) / 2};
    const double ux = (x1p - cxp) / rx_, uy = (y1p - cyp) / ry_;
    const double vx = (-x1p - cxp) / rx_, vy = (-y1p - cyp) / ry_;
    theta_ = std::atan2(uy, ux);
    delta_ = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!sweep_ && delta_ > 0)
        delta_ -= 2 * pi;
    else if (sweep_ && delta_ < 0)
        delta_ += 2 * pi;
    degenerate_ = !(std::isfinite(theta_) && std::isfinite(delta_) && finite(centre_));
}

Arc Arc::from_centre(Point centre, double rx, double ry, double rotation, double theta,
                     double delta) {
    Arc a;
    a.centre_ = centre;
    a.rx_ = std::fabs(rx);
    a.ry_ = std::fabs(ry);
    a.rotation_degrees_ = degrees(rotation);
    a.cos_r_ = std::cos(rotation);
    a.sin_r_ = std::sin(rotation);
    a.theta_ = theta;
    a.delta_ = delta;
    a.large_arc_ = std::fabs(delta) > pi;
    a.sweep_ = delta > 0;
    a.start_ = a.point_at_angle(theta);
    a.end_ = a.point_at_angle(theta + delta);
    a.degenerate_ = a.rx_ == 0.0 || a.ry_ == 0.0 || delta == 0.0 || !std::isfinite(delta);
    if (a.degenerate_)
        a.delta_ = 0.0;
    return a;
}

double Arc::rotation() const {
    return radians(rotation_degrees_);
}

Point Arc::point_at_angle(double u) const {
    const double cu = std::cos(u), su = std::sin(u);
    return {centre_.x + rx_ * cu * cos_r_ - ry_ * su * sin_r_,
            centre_.y + rx_ * cu * sin_r_ + ry_ * su * cos_r_};
}

Point Arc::derivative_at_angle(double u) const {
    const double cu = std::cos(u), su = std::sin(u);
    return {-rx_ * su * cos_r_ - ry_ * cu * sin_r_, -rx_ * su * sin_r_ + ry_ * cu * cos_r_};
}

Point Arc::point(double t) const {
    if (t == 0.0)
        return start_;
    if (t == 1.0)
        return end_;
    if (degenerate_)
        return lerp(start_, end_, t);
    return point_at_angle(theta_ + t * delta_);
}

Point Arc::derivative(double t) const {
    if (degenerate_)
        return end_ - start_;
    return derivative_at_angle(theta_ + t * delta_) * delta_;
}

BBox Arc::bbox() const {
    BBox b(start_, end_);
    if (degenerate_)
        return b;
    const double ux = std::atan2(-ry_ * sin_r_, rx_ * cos_r_);
    const double uy = std::atan2(ry_ * cos_r_, rx_ * sin_r_);
    const double candidates[4] = {ux, ux + pi, uy, uy + pi};
    for (double u : candidates) {
        // Angular distance from theta along the direction of travel, in [0, 2 pi).
        double off = delta_ > 0 ? u - theta_ : theta_ - u;
        off = std::fmod(off, 2 * pi);
        if (off < 0)
            off += 2 * pi;
        if (off <= std::fabs(delta_))
            b.include(point_at_angle(u));
    }
    return b;
}

double Arc::length(double error, int min_depth) const {
    if (degenerate_)
        return distance(start_, end_);
    if (rx_ == ry_)
        return rx_ * std::fabs(delta_);
    return detail::curve_length([this](double t) { return derivative(t); }, 0.0, 1.0, error,
                                min_depth);
}

Arc Arc::reversed() const {
    Arc r = *this;
    std::swap(r.start_, r.end_);
    r.sweep_ = !sweep_;
    if (!degenerate_) {
        r.theta_ = theta_ + delta_;
        r.delta_ = -delta_;
    }
    return r;
}

Arc Arc::transformed(const Matrix& m) const {
    Arc r = *this;
    r.start_ = m.apply(start_);
    r.end_ = m.apply(end_);
    r.centre_ = m.apply(centre_);
    if (degenerate_)
        return r;
    // L = linear part of m times the ellipse's axes; the ellipse point is centre + L (cos u,
    // sin u). Closed-form 2x2 SVD: L = R(phi) diag(sx, sy) R(th), sy < 0 for a mirror.
    const double l00 = m.a * rx_ * cos_r_ + m.c * rx_ * sin_r_;
    const double l01 = -m.a * ry_ * sin_r_ + m.c * ry_ * cos_r_;
    const double l10 = m.b * rx_ * cos_r_ + m.d * rx_ * sin_r_;
    const double l11 = -m.b * ry_ * sin_r_ + m.d * ry_ * cos_r_;
    const double e = (l00 + l11) / 2, f = (l00 - l11) / 2;
    const double g = (l10 + l01) / 2, h = (l10 - l01) / 2;
    const double q = std::hypot(e, h), s = std::hypot(f, g);
    const double sx = q + s, sy = q - s;
    const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
    const double th = (a2 - a1) / 2, phi = (a2 + a1) / 2;
    r.rx_ = sx;
    r.ry_ = std::fabs(sy);
    r.rotation_degrees_ = degrees(phi);
    r.cos_r_ = std::cos(phi);
    r.sin_r_ = std::sin(phi);
    if (sy >= 0) {
        r.theta_ = theta_ + th;
        r.delta_ = delta_;
    } else {
        r.theta_ = -(theta_ + th);
        r.delta_ = -delta_;
    }
    r.theta_ = std::remainder(r.theta_, 2 * pi);
    r.sweep_ = r.delta_ > 0;
    r.degenerate_ = !(r.rx_ > 0.0 && r.ry_ > 0.0) || !std::isfinite(r.theta_) ||
                    !std::isfinite(r.rx_) || !std::isfinite(r.ry_);
    if (r.degenerate_) {
        r.rx_ = r.ry_ = 0.0;
        r.theta_ = r.delta_ = 0.0;
        r.centre_ = lerp(r.start_, r.end_, 0.5);
    }
    return r;
}

int Arc::cubic_count(double max_slice) const {
    if (degenerate_)
        return start_ == end_ ? 0 : 1;
    if (!(max_slice > 0.0))
        max_slice = pi / 2;
    const double n = std::ceil(std::fabs(delta_) / max_slice - 1e-12);
    return static_cast<int>(std::clamp(n, 1.0, 65536.0));
}

CubicBezier Arc::slice_cubic(double u0, double u1, bool first, bool last) const {
    const double s = u1 - u0;
    // The tangent length 4/3 tan(s/4) of the unit circle, carried over by the ellipse's affine
    // map; it keeps a quarter slice within 2.7e-4 of the radius.
    const double alpha = 4.0 / 3.0 * std::tan(s / 4);
    const Point p0 = first ? start_ : point_at_angle(u0);
    const Point p3 = last ? end_ : point_at_angle(u1);
    return {p0, p0 + derivative_at_angle(u0) * alpha, p3 - derivative_at_angle(u1) * alpha, p3};
}

} // namespace vantrel::geom
