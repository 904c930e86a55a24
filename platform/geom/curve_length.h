#pragma once
// Internal: adaptive arc-length integration shared by the curve segments.
#include "platform/geom/point.h"

#include <algorithm>
#include <cmath>

namespace vantrel::geom::detail {

inline constexpr int max_length_depth = 20;

// 5-point Gauss-Legendre estimate of the integral of |d(t)| over [a, b].
template <class D> double gauss_legendre(const D& d, double a, double b) {
    static constexpr double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831,
                                    -0.9061798459386640, 0.9061798459386640};
    static constexpr double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                    0.2369268850561891, 0.2369268850561891};
    const double mid = (a + b) / 2, half = (b - a) / 2;
    double sum = 0.0;
    for (int i = 0; i < 5; ++i)
        sum += w[i] * d(mid + half * x[i]).length();
    return sum * half;
}

template <class D>
double adaptive_length(const D& d, double a, double b, double whole, double error, int depth,
                       int min_depth) {
    const double m = (a + b) / 2;
    const double left = gauss_legendre(d, a, m);
    const double right = gauss_legendre(d, m, b);
    const double both = left + right;
    if (depth + 1 >= max_length_depth)
        return both;
    if (depth + 1 >= min_depth &&
        std::fabs(both - whole) <= std::max(error, 1e-14 * std::fabs(both)))
        return both;
    return adaptive_length(d, a, m, left, error, depth + 1, min_depth) +
           adaptive_length(d, m, b, right, error, depth + 1, min_depth);
}

// Length of the curve whose derivative is d, over the parameter range [a, b].
template <class D>
double curve_length(const D& d, double a, double b, double error, int min_depth) {
    return adaptive_length(d, a, b, gauss_legendre(d, a, b), error, 0, min_depth);
}

} // namespace vantrel::geom::detail
