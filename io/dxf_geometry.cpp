// The object coordinate system, bulge and arc paths, splines, units and colours of DXF.
#include "io/dxf_geometry.h"

#include "platform/geom/scene_units.h"

#include <algorithm>
#include <cmath>
#include <dxflib/dl_codes.h>
#include <numbers>

namespace vantrel::io::dxf {
namespace {

constexpr double pi = std::numbers::pi;

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 normalised(const Vec3& v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0 ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}

} // namespace

geom::Matrix ocs_to_world(const Vec3& extrusion, double elevation) {
    const Vec3 n = normalised(extrusion);
    if (n.x == 0.0 && n.y == 0.0 && n.z == 1.0)
        return geom::Matrix(1, 0, 0, 1, 0, 0);
    constexpr double near_z = 1.0 / 64.0;
    const Vec3 ax = normalised(std::abs(n.x) < near_z && std::abs(n.y) < near_z
                                   ? cross({0, 1, 0}, n)
                                   : cross({0, 0, 1}, n));
    const Vec3 ay = normalised(cross(n, ax));
    // Only x and y of the world point are used, so the map is affine in the plane.
    return geom::Matrix(ax.x, ax.y, ay.x, ay.y, elevation * n.x, elevation * n.y);
}

geom::Path bulge_path(std::span<const Vertex> vertices, bool closed) {
    geom::Path path;
    if (vertices.empty())
        return path;
    path.reserve(vertices.size() + 2);
    auto to = [&](const Vertex& from, const Vertex& v) {
        const geom::Point a{from.x, from.y}, b{v.x, v.y};
        const double chord = std::hypot(b.x - a.x, b.y - a.y);
        if (from.bulge == 0.0 || chord == 0.0 || !std::isfinite(from.bulge)) {
            path.line_to(b);
            return;
        }
        const double included = 4.0 * std::atan(std::abs(from.bulge));
        const double radius = chord / (2.0 * std::sin(included / 2.0));
        path.arc_to(radius, radius, 0.0, included > pi, from.bulge > 0.0, b);
    };
    path.move_to({vertices[0].x, vertices[0].y});
    for (std::size_t i = 1; i < vertices.size(); ++i)
        to(vertices[i - 1], vertices[i]);
    if (closed) {
        if (vertices.back().bulge != 0.0 && vertices.size() > 1)
            to(vertices.back(), vertices.front());
        path.close();
    }
    return path;
}

geom::Path arc_path(geom::Point centre, double radius, double start_degrees, double end_degrees) {
    geom::Path path;
    if (!(radius > 0.0) || !std::isfinite(radius))
        return path;
    double sweep = end_degrees - start_degrees;
    if (sweep < 0.0)
        sweep += 360.0;
    sweep = std::min(sweep, 360.0);
    const double theta = start_degrees * pi / 180.0;
    path.move_to({centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)});
    if (sweep == 0.0)
        return path;
    // Pieces of at most a half turn: an arc whose ends meet would draw nothing.
    const int pieces = sweep > 180.0 ? 2 : 1;
    const double delta = sweep * pi / 180.0 / pieces;
    for (int k = 0; k < pieces; ++k)
        path.push_back(geom::Arc::from_centre(centre, radius, radius, 0.0, theta + k * delta, delta));
    return path;
}

namespace {

struct Homogeneous {
    double x = 0, y = 0, w = 1; // x and y already multiplied by w
};

Homogeneous lerp(const Homogeneous& a, const Homogeneous& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t};
}

geom::Point projected(const Homogeneous& h) {
    return {h.x / h.w, h.y / h.w};
}

// The blossom of the spline's span k at (t_1 .. t_p): de Boor's algorithm with its own
// parameter at every level. Only the span's p + 1 points are read, so the whole curve costs
// time linear in its control points.
Homogeneous blossom(std::span<const double> knots, std::span<const Homogeneous> points, unsigned p,
                    std::size_t k, std::span<const double> t) {
    std::vector<Homogeneous> d(points.begin() + static_cast<std::ptrdiff_t>(k - p),
                               points.begin() + static_cast<std::ptrdiff_t>(k + 1));
    for (unsigned r = 1; r <= p; ++r) {
        for (std::size_t j = p; j >= r; --j) {
            const std::size_t i = k - p + j;
            // At least knots[k + 1] - knots[k] > 0 for every i of the span.
            const double a = (t[r - 1] - knots[i]) / (knots[i + p + 1 - r] - knots[i]);
            d[j] = lerp(d[j - 1], d[j], a);
        }
    }
    return d[p];
}

// The Bezier points of span k: the blossoms at (a .. a, b .. b) with j b's, j = 0 .. p.
std::vector<Homogeneous> bezier_of_span(std::span<const double> knots,
                                        std::span<const Homogeneous> points, unsigned p,
                                        std::size_t k) {
    std::vector<Homogeneous> q;
    q.reserve(p + 1);
    std::vector<double> t(p);
    for (unsigned j = 0; j <= p; ++j) {
        std::fill(t.begin(), t.begin() + (p - j), knots[k]);
        std::fill(t.begin() + (p - j), t.end(), knots[k + 1]);
        q.push_back(blossom(knots, points, p, k, t));
    }
    return q;
}

// A point of a Bezier of any degree by de Casteljau.
Homogeneous bezier_at(std::vector<Homogeneous> q, double t) {
    for (std::size_t r = q.size(); r > 1; --r)
        for (std::size_t i = 0; i + 1 < r; ++i)
            q[i] = lerp(q[i], q[i + 1], t);
    return q[0];
}

geom::Path through(std::span<const geom::Point> points) {
    geom::Path path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.move_to(points[i]);
        else
            path.line_to(points[i]);
    }
    return path;
}

geom::Path fallback(const Spline& s) {
    std::vector<geom::Point> points;
    if (!s.control.empty())
        for (const auto& c : s.control)
            points.push_back({c.x, c.y});
    else
        for (const auto& f : s.fit)
            points.push_back({f.x, f.y});
    return through(points);
}

bool usable(const Spline& s) {
    const unsigned p = s.degree;
    if (p < 1 || p > 25 || s.control.size() < p + 1 ||
        s.knots.size() != s.control.size() + p + 1)
        return false;
    for (std::size_t i = 0; i < s.knots.size(); ++i)
        if (!std::isfinite(s.knots[i]) || (i > 0 && s.knots[i] < s.knots[i - 1]))
            return false;
    for (const auto& c : s.control)
        if (!(c.w > 0.0) || !std::isfinite(c.w))
            return false;
    return s.knots[p] < s.knots[s.knots.size() - p - 1];
}

// A C2 cubic through the fit points, one Bezier piece between neighbours, parameterised by
// chord length (so a unit tangent is the curve's speed). An end takes the entity's tangent
// where it gives one, and is free (no bending) where it does not. The tangents at the points
// come from one tridiagonal system, solved in linear time.
geom::Path fit_path(const Spline& s) {
    std::vector<geom::Point> q;
    q.reserve(s.fit.size() + 1);
    for (const auto& f : s.fit)
        if (q.empty() || !(geom::Point{f.x, f.y} == q.back()))
            q.push_back({f.x, f.y});
    if (s.closed && q.size() > 2 && !(q.front() == q.back()))
        q.push_back(q.front());
    if (q.size() < 2)
        return through(q);
    const std::size_t n = q.size();
    std::vector<double> h(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        h[i] = std::hypot(q[i + 1].x - q[i].x, q[i + 1].y - q[i].y);
    auto unit = [](const std::optional<Vec3>& v) -> std::optional<geom::Point> {
        if (!v)
            return std::nullopt;
        const double len = std::hypot(v->x, v->y);
        if (!(len > 0.0) || !std::isfinite(len))
            return std::nullopt;
        return geom::Point{v->x / len, v->y / len};
    };
    const std::optional<geom::Point> t0 = unit(s.start_tangent), t1 = unit(s.end_tangent);
    // Row i: lower[i] d[i-1] + diag[i] d[i] + upper[i] d[i+1] = rhs[i].
    std::vector<double> lower(n, 0.0), diag(n, 1.0), upper(n, 0.0);
    std::vector<geom::Point> rhs(n);
    if (t0) {
        rhs[0] = *t0;
    } else {
        diag[0] = 2.0;
        upper[0] = 1.0;
        rhs[0] = (q[1] - q[0]) * (3.0 / h[0]);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        lower[i] = h[i];
        diag[i] = 2.0 * (h[i - 1] + h[i]);
        upper[i] = h[i - 1];
        rhs[i] = (q[i] - q[i - 1]) * (3.0 * h[i] / h[i - 1]) +
                 (q[i + 1] - q[i]) * (3.0 * h[i - 1] / h[i]);
    }
    if (t1) {
        rhs[n - 1] = *t1;
    } else {
        lower[n - 1] = 1.0;
        diag[n - 1] = 2.0;
        rhs[n - 1] = (q[n - 1] - q[n - 2]) * (3.0 / h[n - 2]);
    }
    for (std::size_t i = 1; i < n; ++i) { // Thomas: diagonally dominant, no pivoting
        const double m = lower[i] / diag[i - 1];
        diag[i] -= m * upper[i - 1];
        rhs[i] = rhs[i] - rhs[i - 1] * m;
    }
    std::vector<geom::Point> d(n);
    d[n - 1] = rhs[n - 1] * (1.0 / diag[n - 1]);
    for (std::size_t i = n - 1; i-- > 0;)
        d[i] = (rhs[i] - d[i + 1] * upper[i]) * (1.0 / diag[i]);
    geom::Path path;
    path.move_to(q[0]);
    for (std::size_t i = 0; i + 1 < n; ++i)
        path.cubic_to(q[i] + d[i] * (h[i] / 3.0), q[i + 1] - d[i + 1] * (h[i] / 3.0), q[i + 1]);
    return path;
}

} // namespace

geom::Path spline_path(const Spline& s) {
    if (s.control.empty() && s.fit.size() >= 2)
        return fit_path(s);
    if (!usable(s))
        return fallback(s);
    const unsigned p = s.degree;
    std::vector<Homogeneous> points;
    points.reserve(s.control.size());
    bool rational = false;
    for (const auto& c : s.control) {
        points.push_back({c.x * c.w, c.y * c.w, c.w});
        rational = rational || c.w != s.control.front().w;
    }
    geom::Path path;
    // The domain runs over spans p .. n - 1; each span of non-zero length is one piece.
    for (std::size_t k = p; k < points.size(); ++k) {
        if (!(s.knots[k] < s.knots[k + 1]))
            continue;
        const std::vector<Homogeneous> q = bezier_of_span(s.knots, points, p, k);
        if (path.empty())
            path.move_to(projected(q.front()));
        if (!rational && p == 1) {
            path.line_to(projected(q[1]));
        } else if (!rational && p == 2) {
            path.quad_to(projected(q[1]), projected(q[2]));
        } else if (!rational && p == 3) {
            path.cubic_to(projected(q[1]), projected(q[2]), projected(q[3]));
        } else {
            constexpr int lines = 16;
            for (int i = 1; i <= lines; ++i)
                path.line_to(projected(bezier_at(q, double(i) / lines)));
        }
    }
    return path.empty() ? fallback(s) : path;
}

std::optional<double> scene_units_per_unit(int insunits) {
    // Inches per unit for the codes of the DXF standard.
    constexpr double mm = 1.0 / geom::MM_PER_INCH;
    static constexpr double inches[] = {
        0.0,            // 0 unitless
        1.0,            // 1 inches
        12.0,           // 2 feet
        63360.0,        // 3 miles
        mm,             // 4 millimetres
        10 * mm,        // 5 centimetres
        1000 * mm,      // 6 metres
        1e6 * mm,       // 7 kilometres
        1e-6,           // 8 microinches
        1e-3,           // 9 mils
        36.0,           // 10 yards
        1e-7 * mm,      // 11 angstroms
        1e-6 * mm,      // 12 nanometres
        1e-3 * mm,      // 13 microns
        100 * mm,       // 14 decimetres
        1e4 * mm,       // 15 decametres
        1e5 * mm,       // 16 hectometres
        1e12 * mm,      // 17 gigametres
        1.495978707e14 * mm, // 18 astronomical units
        9.4607304725808e18 * mm, // 19 light years
        3.0856775814914e19 * mm, // 20 parsecs
    };
    switch (insunits) {
    case 21: return 1000.0 * 12.0 * 1.000002;   // US survey feet
    case 22: return 1000.0 * 1.000002;          // US survey inches
    case 23: return 1000.0 * 36.0 * 1.000002;   // US survey yards
    case 24: return 1000.0 * 63360.0 * 1.000002; // US survey miles
    default: break;
    }
    if (insunits <= 0 || insunits > 20)
        return std::nullopt;
    return geom::SCENE_UNITS_PER_INCH * inches[insunits];
}

std::optional<unsigned> aci_rgb(int aci) {
    constexpr int entries = sizeof(dxfColors) / sizeof(dxfColors[0]);
    if (aci < 1 || aci >= entries)
        return std::nullopt;
    const double* c = dxfColors[aci];
    auto channel = [](double v) { return static_cast<unsigned>(std::lround(v * 255.0)); };
    return (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
}

} // namespace vantrel::io::dxf
