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
    : form_(std::make_shared<Form>()) {
    form_->start_ = start;
    form_->end_ = end;
    form_->rx_ = std::fabs(rx);
    form_->ry_ = std::fabs(ry);
    form_->rotation_degrees_ = rotation_degrees;
    form_->large_arc_ = large_arc;
    form_->sweep_ = sweep;
    cos_sin_degrees(form_->rotation_degrees_, form_->cos_r_, form_->sin_r_);
    form_->centre_ = lerp(start, end, 0.5);
    if (start == end || form_->rx_ == 0.0 || form_->ry_ == 0.0 || !finite(start) || !finite(end) ||
        !std::isfinite(form_->rx_) || !std::isfinite(form_->ry_) ||
        !std::isfinite(form_->rotation_degrees_))
        return; // degenerate: a line, or nothing when the ends coincide
    // SVG 1.1 F.6.5, step 1: the start in the ellipse's frame, centred between the ends.
    const double dx2 = (start.x - end.x) / 2, dy2 = (start.y - end.y) / 2;
    const double x1p = form_->cos_r_ * dx2 + form_->sin_r_ * dy2;
    const double y1p = -form_->sin_r_ * dx2 + form_->cos_r_ * dy2;
    // F.6.6: radii too small to reach are scaled up until the ends are a diameter apart. The
    // slack keeps the correction idempotent, so written and re-read radii stay the same.
    const double lambda =
        (x1p * x1p) / (form_->rx_ * form_->rx_) + (y1p * y1p) / (form_->ry_ * form_->ry_);
    if (lambda > 1.0 + 1e-12) {
        const double s = std::sqrt(lambda);
        if (!std::isfinite(form_->rx_ * s) || !std::isfinite(form_->ry_ * s))
            return;
        form_->rx_ *= s;
        form_->ry_ *= s;
    }
    const double rx2 = form_->rx_ * form_->rx_, ry2 = form_->ry_ * form_->ry_;
    const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    double coef = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
    if (form_->large_arc_ == form_->sweep_)
        coef = -coef;
    const double cxp = coef * form_->rx_ * y1p / form_->ry_;
    const double cyp = -coef * form_->ry_ * x1p / form_->rx_;
    form_->centre_ = {form_->cos_r_ * cxp - form_->sin_r_ * cyp + (start.x + end.x) / 2,
                      form_->sin_r_ * cxp + form_->cos_r_ * cyp + (start.y + end.y) / 2};
    const double ux = (x1p - cxp) / form_->rx_, uy = (y1p - cyp) / form_->ry_;
    const double vx = (-x1p - cxp) / form_->rx_, vy = (-y1p - cyp) / form_->ry_;
    form_->theta_ = std::atan2(uy, ux);
    form_->delta_ = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    if (!form_->sweep_ && form_->delta_ > 0)
        form_->delta_ -= 2 * pi;
    else if (form_->sweep_ && form_->delta_ < 0)
        form_->delta_ += 2 * pi;
    form_->degenerate_ =
        !(std::isfinite(form_->theta_) && std::isfinite(form_->delta_) && finite(form_->centre_));
}

Arc Arc::from_centre(Point centre, double rx, double ry, double rotation, double theta,
                     double delta) {
    Arc a;
    a.detach();
    a.form_->centre_ = centre;
    a.form_->rx_ = std::fabs(rx);
    a.form_->ry_ = std::fabs(ry);
    a.form_->rotation_degrees_ = degrees(rotation);
    a.form_->cos_r_ = std::cos(rotation);
    a.form_->sin_r_ = std::sin(rotation);
    a.form_->theta_ = theta;
    a.form_->delta_ = delta;
    a.form_->large_arc_ = std::fabs(delta) > pi;
    a.form_->sweep_ = delta > 0;
    a.form_->start_ = a.point_at_angle(theta);
    a.form_->end_ = a.point_at_angle(theta + delta);
    a.form_->degenerate_ =
        a.form_->rx_ == 0.0 || a.form_->ry_ == 0.0 || delta == 0.0 || !std::isfinite(delta);
    if (a.form_->degenerate_)
        a.form_->delta_ = 0.0;
    return a;
}

double Arc::rotation() const {
    return radians(form_->rotation_degrees_);
}

Point Arc::point_at_angle(double u) const {
    const double cu = std::cos(u), su = std::sin(u);
    return {form_->centre_.x + form_->rx_ * cu * form_->cos_r_ - form_->ry_ * su * form_->sin_r_,
            form_->centre_.y + form_->rx_ * cu * form_->sin_r_ + form_->ry_ * su * form_->cos_r_};
}

Point Arc::derivative_at_angle(double u) const {
    const double cu = std::cos(u), su = std::sin(u);
    return {-form_->rx_ * su * form_->cos_r_ - form_->ry_ * cu * form_->sin_r_,
            -form_->rx_ * su * form_->sin_r_ + form_->ry_ * cu * form_->cos_r_};
}

Point Arc::point(double t) const {
    if (t == 0.0)
        return form_->start_;
    if (t == 1.0)
        return form_->end_;
    if (form_->degenerate_)
        return lerp(form_->start_, form_->end_, t);
    return point_at_angle(form_->theta_ + t * form_->delta_);
}

Point Arc::derivative(double t) const {
    if (form_->degenerate_)
        return form_->end_ - form_->start_;
    return derivative_at_angle(form_->theta_ + t * form_->delta_) * form_->delta_;
}

BBox Arc::bbox() const {
    BBox b(form_->start_, form_->end_);
    if (form_->degenerate_)
        return b;
    const double ux = std::atan2(-form_->ry_ * form_->sin_r_, form_->rx_ * form_->cos_r_);
    const double uy = std::atan2(form_->ry_ * form_->cos_r_, form_->rx_ * form_->sin_r_);
    const double candidates[4] = {ux, ux + pi, uy, uy + pi};
    for (double u : candidates) {
        // Angular distance from theta along the direction of travel, in [0, 2 pi).
        double off = form_->delta_ > 0 ? u - form_->theta_ : form_->theta_ - u;
        off = std::fmod(off, 2 * pi);
        if (off < 0)
            off += 2 * pi;
        if (off <= std::fabs(form_->delta_))
            b.include(point_at_angle(u));
    }
    return b;
}

double Arc::length(double error, int min_depth) const {
    if (form_->degenerate_)
        return distance(form_->start_, form_->end_);
    if (form_->rx_ == form_->ry_)
        return form_->rx_ * std::fabs(form_->delta_);
    return detail::curve_length([this](double t) { return derivative(t); }, 0.0, 1.0, error,
                                min_depth);
}

Arc Arc::reversed() const {
    Arc r = *this;
    r.detach();
    std::swap(r.form_->start_, r.form_->end_);
    r.form_->sweep_ = !form_->sweep_;
    if (!form_->degenerate_) {
        r.form_->theta_ = form_->theta_ + form_->delta_;
        r.form_->delta_ = -form_->delta_;
    }
    return r;
}

Arc Arc::transformed(const Matrix& m) const {
    Arc r = *this;
    r.detach();
    r.form_->start_ = m.apply(form_->start_);
    r.form_->end_ = m.apply(form_->end_);
    r.form_->centre_ = m.apply(form_->centre_);
    if (form_->degenerate_)
        return r;
    // L = linear part of m times the ellipse's axes; the ellipse point is centre + L (cos u,
    // sin u). Closed-form 2x2 SVD: L = R(phi) diag(sx, sy) R(th), sy < 0 for a mirror.
    const double l00 = m.a * form_->rx_ * form_->cos_r_ + m.c * form_->rx_ * form_->sin_r_;
    const double l01 = -m.a * form_->ry_ * form_->sin_r_ + m.c * form_->ry_ * form_->cos_r_;
    const double l10 = m.b * form_->rx_ * form_->cos_r_ + m.d * form_->rx_ * form_->sin_r_;
    const double l11 = -m.b * form_->ry_ * form_->sin_r_ + m.d * form_->ry_ * form_->cos_r_;
    const double e = (l00 + l11) / 2, f = (l00 - l11) / 2;
    const double g = (l10 + l01) / 2, h = (l10 - l01) / 2;
    const double q = std::hypot(e, h), s = std::hypot(f, g);
    const double sx = q + s, sy = q - s;
    const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
    const double th = (a2 - a1) / 2, phi = (a2 + a1) / 2;
    r.form_->rx_ = sx;
    r.form_->ry_ = std::fabs(sy);
    r.form_->rotation_degrees_ = degrees(phi);
    r.form_->cos_r_ = std::cos(phi);
    r.form_->sin_r_ = std::sin(phi);
    if (sy >= 0) {
        r.form_->theta_ = form_->theta_ + th;
        r.form_->delta_ = form_->delta_;
    } else {
        r.form_->theta_ = -(form_->theta_ + th);
        r.form_->delta_ = -form_->delta_;
    }
    r.form_->theta_ = std::remainder(r.form_->theta_, 2 * pi);
    r.form_->sweep_ = r.form_->delta_ > 0;
    r.form_->degenerate_ = !(r.form_->rx_ > 0.0 && r.form_->ry_ > 0.0) ||
                           !std::isfinite(r.form_->theta_) || !std::isfinite(r.form_->rx_) ||
                           !std::isfinite(r.form_->ry_);
    if (r.form_->degenerate_) {
        r.form_->rx_ = r.form_->ry_ = 0.0;
        r.form_->theta_ = r.form_->delta_ = 0.0;
        r.form_->centre_ = lerp(r.form_->start_, r.form_->end_, 0.5);
    }
    return r;
}

int Arc::cubic_count(double max_slice) const {
    if (form_->degenerate_)
        return form_->start_ == form_->end_ ? 0 : 1;
    if (!(max_slice > 0.0))
        max_slice = pi / 2;
    const double n = std::ceil(std::fabs(form_->delta_) / max_slice - 1e-12);
    return static_cast<int>(std::clamp(n, 1.0, 65536.0));
}

CubicBezier Arc::slice_cubic(double u0, double u1, bool first, bool last) const {
    const double s = u1 - u0;
    // The tangent length 4/3 tan(s/4) of the unit circle, carried over by the ellipse's affine
    // map; it keeps a quarter slice within 2.7e-4 of the radius.
    const double alpha = 4.0 / 3.0 * std::tan(s / 4);
    const Point p0 = first ? form_->start_ : point_at_angle(u0);
    const Point p3 = last ? form_->end_ : point_at_angle(u1);
    return {p0, p0 + derivative_at_angle(u0) * alpha, p3 - derivative_at_angle(u1) * alpha, p3};
}

} // namespace vantrel::geom
