/*
 * Builds a tone table by stepping x one whole unit at a time through each piece between
 * consecutive control points. zeros_before fills the entries below the first point, and pad_to_255
 * fills those from the last point's x through 255.
 */
#include "planning/tone_curves.h"

#include <cmath>
#include <numeric>

namespace vantrel::planning {

namespace {
long rounded(double v) {
    // std::nearbyint follows the current rounding mode, which is ties-to-even by default, so 2.5
    // gives 2.
    return static_cast<long>(std::nearbyint(v));
}

void pad_to_255(std::vector<long>& table, double last_x) {
    // This starts at last_x rounded up, so last_x 200 pushes 56 entries (200..255) and a last_x
    // past 255 pushes none.
    for (long x = static_cast<long>(std::ceil(last_x)); x <= 255; ++x)
        table.push_back(255);
}

void zeros_before(std::vector<long>& table, double first_x) {
    for (long x = 0; x < first_x; ++x)
        table.push_back(0);
}
} // namespace

std::vector<long> line(const std::vector<TonePoint>& p) {
    std::vector<long> table;
    if (p.empty())
        return table;
    // A single point gives no pieces: the table is zeros below its x, then 255 from its x on.
    const std::size_t pieces = p.size() - 1;
    std::vector<double> slope(pieces), intercept(pieces);
    // One repeated x anywhere gives every piece slope 1, so the division below never sees a zero
    // width.
    bool shared_x = false;
    for (std::size_t i = 0; i < pieces; ++i)
        shared_x = shared_x || p[i + 1].first == p[i].first;
    for (std::size_t i = 0; i < pieces; ++i) {
        slope[i] = shared_x ? 1.0 : (p[i + 1].second - p[i].second) / (p[i + 1].first - p[i].first);
        intercept[i] = p[i].second - slope[i] * p[i].first;
    }
    zeros_before(table, p[0].first);
    // Each piece covers x from its own start up to, but not including, the next point's x.
    // Example: (2,32) to (10,48) has slope 2 and intercept 28, so x 6 gives 40.
    for (std::size_t i = 0; i < pieces; ++i)
        for (double x = p[i].first; x < p[i + 1].first; ++x)
            table.push_back(rounded(slope[i] * x + intercept[i]));
    pad_to_255(table, p.back().first);
    return table;
}

std::vector<long> spline(const std::vector<TonePoint>& p) {
    std::vector<long> identity(256);
    std::iota(identity.begin(), identity.end(), 0L);
    if (p.size() < 2)
        return identity;
    const std::size_t n = p.size() - 1;
    std::vector<double> w(n), h(n), f(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = p[i + 1].first - p[i].first;
        if (w[i] == 0)
            return identity;
        h[i] = (p[i + 1].second - p[i].second) / w[i];
    }
    for (std::size_t j = 1; j < n; ++j) {
        if (w[j] + w[j - 1] == 0)
            return identity;
        // Each inner second derivative uses only its two neighbouring slopes and widths; both end
        // values stay 0. For (0,0), (100,150), (255,255): f[1] = 3(105/155 − 1.5)/255 ≈ −0.00968.
        f[j] = 3 * (h[j] - h[j - 1]) / (w[j] + w[j - 1]);
    }
    std::vector<long> table;
    zeros_before(table, p[0].first);
    for (std::size_t i = 0; i < n; ++i) {
        // These are the cubic's coefficients in t = x − p[i].first. In that example the first
        // piece has a ≈ −1.61e-5, b = 0 and c ≈ 1.661, so t = 50 gives 81.05.
        const double a = (f[i + 1] - f[i]) / (6 * w[i]), b = f[i] / 2,
                     c = h[i] - w[i] * (f[i + 1] + 2 * f[i]) / 6, d = p[i].second;
        for (double x = p[i].first; x < p[i + 1].first; ++x) {
            const double t = x - p[i].first;
            table.push_back(rounded(a * t * t * t + b * t * t + c * t + d));
        }
    }
    pad_to_255(table, p.back().first);
    return table;
}

} // namespace vantrel::planning
