#pragma once
// 2-D affine matrix (a, b, c, d, e, f), as in SVG: a point (x, y) maps to
// (a x + c y + e, b x + d y + f). Angles are radians; with y pointing down, a positive angle
// turns clockwise on screen, as SVG's rotate() does.
//
// Composition: A * B is "B first, then A" (the SVG list "A B" gives A * B). The post_* forms
// apply the new transform after the current one (M = T * M); the pre_* forms apply it before
// (M = M * T). All of them change the matrix in place and return it.
#include "platform/geom/point.h"

#include <optional>
#include <string>

namespace vantrel::geom {

struct Matrix {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    constexpr Matrix() = default;
    constexpr Matrix(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_)
        , b(b_)
        , c(c_)
        , d(d_)
        , e(e_)
        , f(f_) {}

    static constexpr Matrix identity() { return {}; }
    static constexpr Matrix translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    // Scale by (sx, sy) about the point (cx, cy).
    static constexpr Matrix scaling(double sx, double sy, double cx = 0.0, double cy = 0.0) {
        return {sx, 0, 0, sy, cx - sx * cx, cy - sy * cy};
    }
    // Rotation by angle radians about (cx, cy).
    static Matrix rotation(double angle, double cx = 0.0, double cy = 0.0);
    // Skew along x by angle radians (x += tan(angle) y), and along y (y += tan(angle) x),
    // both about (cx, cy).
    static Matrix skewing_x(double angle, double cx = 0.0, double cy = 0.0);
    static Matrix skewing_y(double angle, double cx = 0.0, double cy = 0.0);

    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    constexpr Point operator()(Point p) const { return apply(p); }
    // Maps a direction: the linear part only, no translation.
    constexpr Point apply_vector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    constexpr double determinant() const { return a * d - b * c; }
    // sqrt(|determinant|): the mean factor by which the matrix scales lengths (a text's font
    // size when its matrix is reified; 1000 for scale(1000, -1000)).
    double mean_scale() const;
    // The inverse, or nothing when the determinant is zero (or not finite).
    std::optional<Matrix> inverse() const;
    constexpr bool is_identity() const {
        return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0;
    }
    // Exact component-wise equality (caches compare matrices this way).
    constexpr bool operator==(const Matrix&) const = default;

    // The angle in radians from the image of the origin to the image of (1, 0): atan2(b, a).
    double rotation_angle() const;

    Matrix& post(const Matrix& m);
    Matrix& pre(const Matrix& m);
    Matrix& post_translate(double tx, double ty);
    Matrix& pre_translate(double tx, double ty);
    Matrix& post_scale(double sx, double sy, double cx = 0.0, double cy = 0.0);
    Matrix& pre_scale(double sx, double sy, double cx = 0.0, double cy = 0.0);
    Matrix& post_rotate(double angle, double cx = 0.0, double cy = 0.0);
    Matrix& pre_rotate(double angle, double cx = 0.0, double cy = 0.0);
    Matrix& post_skew_x(double angle, double cx = 0.0, double cy = 0.0);
    Matrix& pre_skew_x(double angle, double cx = 0.0, double cy = 0.0);
    Matrix& post_skew_y(double angle, double cx = 0.0, double cy = 0.0);
    Matrix& pre_skew_y(double angle, double cx = 0.0, double cy = 0.0);

    // Listing text: "[a, c, b, d, e, f]" (the components in that order, shortest round-trip
    // numbers), as the console's matrix listing shows it.
    std::string to_text() const;
    // SVG transform text "matrix(a, b, c, d, e, f)", which the transform parser reads back
    // exactly.
    std::string to_svg() const;
};

// A * B: B applied first, then A.
constexpr Matrix operator*(const Matrix& A, const Matrix& B) {
    return {A.a * B.a + A.c * B.b, A.b * B.a + A.d * B.b,       A.a * B.c + A.c * B.d,
            A.b * B.c + A.d * B.d, A.a * B.e + A.c * B.f + A.e, A.b * B.e + A.d * B.f + A.f};
}

} // namespace vantrel::geom
