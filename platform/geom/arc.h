#pragma once
// An elliptical arc segment. It is made from SVG's endpoint form (start, end, radii, x-axis
// rotation, large-arc and sweep flags) and also holds the centre form that the endpoint form
// implies (SVG 1.1 F.6.5): centre, start parameter theta and signed sweep delta. A point of
// the arc at parameter u is
//   (cx + rx cos u cos r - ry sin u sin r, cy + rx cos u sin r + ry sin u cos r)
// with r the x-axis rotation; the arc runs from u = theta to u = theta + delta. A positive
// delta turns clockwise on a y-down screen (SVG's sweep flag 1).
//
// Radii are stored as absolute values, scaled up when they are too small to join the ends
// (F.6.6). An arc with a zero radius is a straight line from start to end (F.6.2); an arc
// whose ends coincide draws nothing (the path-data parser leaves both kinds out or makes a
// Line, but an Arc object may still hold them and then behaves as a line).
#include "platform/geom/bbox.h"
#include "platform/geom/matrix.h"
#include "platform/geom/point.h"

#include <cstddef>
#include <memory>

namespace vantrel::geom {

struct CubicBezier;

class Arc {
public:
    Arc() = default;
    // Endpoint form; rotation_degrees as written in path data.
    Arc(Point start, Point end, double rx, double ry, double rotation_degrees, bool large_arc,
        bool sweep);
    // Centre form: centre, radii, rotation in radians, start parameter theta and signed sweep
    // delta (radians). The end points are computed from it.
    static Arc from_centre(Point centre, double rx, double ry, double rotation, double theta,
                           double delta);

    Point start() const { return form_->start_; }
    Point end() const { return form_->end_; }
    double rx() const { return form_->rx_; }
    double ry() const { return form_->ry_; }
    double rotation_degrees() const { return form_->rotation_degrees_; }
    double rotation() const; // radians
    bool large_arc() const { return form_->large_arc_; }
    bool sweep() const { return form_->sweep_; }
    Point centre() const { return form_->centre_; }
    double theta() const { return form_->theta_; }
    double delta() const { return form_->delta_; }
    // True when the arc is a straight line (a zero radius) or draws nothing (equal ends).
    bool is_degenerate() const { return form_->degenerate_; }

    // The point at the arc's own parameter t in [0, 1] (u = theta + t delta); t = 0 and t = 1
    // give start and end exactly.
    Point point(double t) const;
    // The ellipse point at parameter angle u, and d/du of it.
    Point point_at_angle(double u) const;
    Point derivative_at_angle(double u) const;
    // d/dt of point(t).
    Point derivative(double t) const;

    // Exact bounds (ellipse extrema inside the swept range).
    BBox bbox() const;
    // Length: exact r |delta| for a circle, else adaptive Gauss-Legendre quadrature (see
    // CubicBezier::length for error and min_depth).
    double length(double error, int min_depth) const;

    // The same arc traversed from end to start (ends swapped, sweep flipped).
    Arc reversed() const;
    // The exact image under any affine matrix (non-uniform scale, skew, mirror): the ends are
    // mapped, the ellipse's new radii and rotation come from the singular values of the
    // matrix times the ellipse's axes, and a negative determinant flips the sweep.
    Arc transformed(const Matrix& m) const;

    // Number of cubic pieces to_cubics uses: slices of at most max_slice radians (>= 1 unless
    // the arc draws nothing).
    int cubic_count(double max_slice = 1.5707963267948966) const;
    // Calls f(CubicBezier) for each piece, slices of equal sweep s at most max_slice radians;
    // control points at 4/3 tan(s/4) times the parametric derivative from each slice end (the
    // circle's best fit mapped affinely: within 2.7e-4 of the radius for quarter slices). The
    // first piece starts exactly at start(), the last ends exactly at end(). (The curve
    // plotter cuts its own 30-degree slices with its own formula.)
    template <class F> void for_each_cubic(F&& f, double max_slice = 1.5707963267948966) const;

    // Exact comparison of the endpoint form (start, end, radii, rotation, flags); the centre
    // form follows from it.
    bool operator==(const Arc& o) const {
        const Form& a = *form_;
        const Form& b = *o.form_;
        return &a == &b || (a.start_ == b.start_ && a.end_ == b.end_ && a.rx_ == b.rx_ &&
                            a.ry_ == b.ry_ && a.rotation_degrees_ == b.rotation_degrees_ &&
                            a.large_arc_ == b.large_arc_ && a.sweep_ == b.sweep_);
    }

    // What an arc holds beyond the segment it is in: its form and the form's count of owners.
    static constexpr std::size_t held_bytes();

private:
    CubicBezier slice_cubic(double u0, double u1, bool first, bool last) const;

    // Both forms together are 112 bytes, nearly twice a cubic's: held in the arc, they would
    // make every segment of every path as large, a segment being as large as its largest kind.
    // Copies share them; only a fresh copy (detach) is ever changed.
    struct Form {
        Point start_, end_;
        double rx_ = 0.0, ry_ = 0.0;
        double rotation_degrees_ = 0.0;
        double cos_r_ = 1.0, sin_r_ = 0.0;
        bool large_arc_ = false, sweep_ = false, degenerate_ = true;
        Point centre_;
        double theta_ = 0.0, delta_ = 0.0;
    };
    static const std::shared_ptr<Form>& blank() {
        static const std::shared_ptr<Form> form = std::make_shared<Form>();
        return form;
    }
    // The form this arc alone holds, to be changed.
    void detach() { form_ = std::make_shared<Form>(*form_); }
    std::shared_ptr<Form> form_ = blank();
};

constexpr std::size_t Arc::held_bytes() {
    return sizeof(Form) + 2 * sizeof(void*) + 2 * sizeof(int);
}

} // namespace vantrel::geom

// for_each_cubic needs CubicBezier: segment.h defines both and the template.
#include "platform/geom/segment.h"
