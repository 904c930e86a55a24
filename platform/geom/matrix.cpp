/*
 * Builds and combines affine matrices. rotation, skewing_x and skewing_y each make a linear part
 * and move its fixed point to (cx, cy) through about. The post and pre families compose a new
 * factor after or before the current matrix. inverse, mean_scale and rotation_angle read values
 * back, and join writes the components as text.
 */
#include "platform/geom/matrix.h"

#include "platform/geom/number_format.h"

#include <cmath>
#include <numbers>

namespace vantrel::geom {

namespace {
// cos and sin that are exact at multiples of a quarter turn, so rotate(90) gives a matrix of
// exact zeros and ones (exact equality and identity tests depend on it).
void exact_cos_sin(double angle, double& co, double& si) {
    // The angle is counted in quarter turns, and only an exact integer count takes the table path:
    // pi / 2 gives 1, but 0.5 rad falls through to cos and sin.
    const double quarter = angle / ((std::numbers::pi / 2));
    const double k = std::nearbyint(quarter);
    if (quarter == k && std::fabs(k) < 1e15) {
        // fmod keeps the sign of k, so negative counts are shifted into 0..3: -pi / 2 gives -1,
        // then 3, which reads cos 0 and sin -1.
        long m = static_cast<long>(std::fmod(k, 4.0));
        if (m < 0)
            m += 4;
        static constexpr double cs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        co = cs[m][0];
        si = cs[m][1];
        return;
    }
    co = std::cos(angle);
    si = std::sin(angle);
}

Matrix about(const Matrix& linear, double cx, double cy) {
    // translate(c) * linear * translate(-c)
    Matrix m = linear;
    // Worked for a quarter turn about (10, 10): a = 0, b = 1, c = -1, d = 0 gives e = 10 - (-10) =
    // 20 and f = 10 - 10 = 0, so (20, 10) maps to (10, 20).
    m.e = cx - (linear.a * cx + linear.c * cy);
    m.f = cy - (linear.b * cx + linear.d * cy);
    return m;
}
} // namespace

Matrix Matrix::rotation(double angle, double cx, double cy) {
    double co, si;
    exact_cos_sin(angle, co, si);
    return about({co, si, -si, co, 0, 0}, cx, cy);
}

Matrix Matrix::skewing_x(double angle, double cx, double cy) {
    return about({1, 0, std::tan(angle), 1, 0, 0}, cx, cy);
}

Matrix Matrix::skewing_y(double angle, double cx, double cy) {
    return about({1, std::tan(angle), 0, 1, 0, 0}, cx, cy);
}

std::optional<Matrix> Matrix::inverse() const {
    const double det = determinant();
    // Rejecting a non-finite determinant also keeps inf or NaN from spreading into every entry.
    if (det == 0.0 || !std::isfinite(det))
        return std::nullopt;
    // The linear part is the 2x2 inverse (d, -b, -c, a) / det; the translation is minus that
    // inverse applied to (e, f), so the point m sends the origin to maps back to the origin.
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Matrix{ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

double Matrix::mean_scale() const { return std::sqrt(std::fabs(determinant())); }

double Matrix::rotation_angle() const {
    // Translation does not affect the angle; a flip such as scaling(-1, 1) gives pi.
    return std::atan2(b, a);
}

Matrix& Matrix::post(const Matrix& m) {
    // m * *this: the current matrix acts first, then m.
    return *this = m * *this;
}
Matrix& Matrix::pre(const Matrix& m) {
    // *this * m: m acts first, then the current matrix.
    return *this = *this * m;
}
Matrix& Matrix::post_translate(double tx, double ty) {
    return post(translation(tx, ty));
}
Matrix& Matrix::pre_translate(double tx, double ty) {
    return pre(translation(tx, ty));
}
Matrix& Matrix::post_scale(double sx, double sy, double cx, double cy) {
    return post(scaling(sx, sy, cx, cy));
}
Matrix& Matrix::pre_scale(double sx, double sy, double cx, double cy) {
    return pre(scaling(sx, sy, cx, cy));
}
Matrix& Matrix::post_rotate(double angle, double cx, double cy) {
    return post(rotation(angle, cx, cy));
}
Matrix& Matrix::pre_rotate(double angle, double cx, double cy) {
    return pre(rotation(angle, cx, cy));
}
Matrix& Matrix::post_skew_x(double angle, double cx, double cy) {
    return post(skewing_x(angle, cx, cy));
}
Matrix& Matrix::pre_skew_x(double angle, double cx, double cy) {
    return pre(skewing_x(angle, cx, cy));
}
Matrix& Matrix::post_skew_y(double angle, double cx, double cy) {
    return post(skewing_y(angle, cx, cy));
}
Matrix& Matrix::pre_skew_y(double angle, double cx, double cy) {
    return pre(skewing_y(angle, cx, cy));
}

static std::string join(std::initializer_list<double> values, const char* open, const char* close) {
    std::string s = open;
    bool first = true;
    for (double v : values) {
        if (!first)
            s += ", ";
        first = false;
        append_number(s, v);
    }
    return s + close;
}

std::string Matrix::to_text() const {
    // Lists the linear part row by row, (a, c) then (b, d), followed by the translation.
    return join({a, c, b, d, e, f}, "[", "]");
}
std::string Matrix::to_svg() const {
    return join({a, b, c, d, e, f}, "matrix(", ")");
}

} // namespace vantrel::geom
