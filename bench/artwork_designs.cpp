/*
 * Builds benchmark drawings as text. Each SVG design places its shapes in grid cells from
 * shuffled_cells, draws them with the path-string helpers and wraps the path elements with
 * svg_document; one design is DXF text instead. The random designs seed a Mersenne Twister from
 * their subpath count, so the same size always gives the same file. The letter, part and island
 * designs count subpaths as they draw and stop at the requested count, so that count is never
 * exceeded. The other designs repeat or nest one fixed shape.
 */
#include "bench/artwork_designs.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>
#include <random>
#include <vector>

namespace vantrel::bench {

namespace {

struct P {
    double x, y;
};

// Width and height in mm share their numbers with the viewBox, so one user unit is one millimetre.
std::string svg_document(const std::string& body) {
    return fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}mm\" height=\"{}mm\" "
                       "viewBox=\"0 0 {} {}\">\n{}</svg>\n",
                       artwork_page_w, artwork_page_h, artwork_page_w, artwork_page_h, body);
}

std::string path_element(const std::string& d) {
    return fmt::format("<path d=\"{}\" fill=\"none\" stroke=\"#ff0000\"/>\n", d);
}

// A smooth closed outline: points around c at radius r, each pushed in or out by up to wobble
// times r, joined by the cubics of a Catmull-Rom spline through them.
std::string blob(P c, double r, int points, double wobble, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(-1, 1);
    // A random starting angle in [-pi, pi) keeps point 0 from always lying at angle 0.
    const double turn = unit(rng) * std::numbers::pi;
    std::vector<P> at;
    for (int i = 0; i < points; ++i) {
        const double a = turn + 2 * std::numbers::pi * i / points;
        // With a wobble of 0.12 each radius falls between 0.88r and 1.12r.
        const double radius = r * (1 + wobble * unit(rng));
        at.push_back({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
    }
    // Indices wrap around, so p(-1) is the last point and p(points + 1) is at[1]; this needs at
    // least one point.
    const auto p = [&](int i) { return at[static_cast<std::size_t>((i + points) % points)]; };
    std::string d = fmt::format("M{:.4f},{:.4f}", at[0].x, at[0].y);
    for (int i = 0; i < points; ++i) {
        const P a = p(i - 1), b = p(i), e = p(i + 1), f = p(i + 2);
        // Each cubic runs from b to e with the Catmull-Rom controls b + (e - a)/6 and e - (f -
        // b)/6; for a, b, e, f at x = 0, 1, 2, 3 the controls fall at x = 1.333 and 1.667, a
        // straight line.
        d += fmt::format("C{:.4f},{:.4f} {:.4f},{:.4f} {:.4f},{:.4f}", b.x + (e.x - a.x) / 6,
                         b.y + (e.y - a.y) / 6, e.x - (f.x - b.x) / 6, e.y - (f.y - b.y) / 6, e.x,
                         e.y);
    }
    // The last cubic already ends at at[0]; Z only marks the subpath closed.
    return d + "Z";
}

std::string circle(P c, double r) {
    // An SVG arc whose end equals its start draws nothing, so the circle is two half arcs, from
    // the rightmost point to the leftmost and back.
    return fmt::format("M{:.4f},{:.4f}A{:.4f},{:.4f} 0 1 0 {:.4f},{:.4f}A{:.4f},{:.4f} 0 1 0 "
                       "{:.4f},{:.4f}Z",
                       c.x + r, c.y, r, r, c.x - r, c.y, r, r, c.x + r, c.y);
}

// A stadium from a to b (horizontal), half as high as r.
std::string slot(P a, double length, double r) {
    // Top edge at y - r, a half circle of radius r down the right end, the bottom edge back, and a
    // half circle up the left end: 2r high, length + 2r wide.
    return fmt::format("M{:.4f},{:.4f}L{:.4f},{:.4f}A{:.4f},{:.4f} 0 0 1 {:.4f},{:.4f}"
                       "L{:.4f},{:.4f}A{:.4f},{:.4f} 0 0 1 {:.4f},{:.4f}Z",
                       a.x, a.y - r, a.x + length, a.y - r, r, r, a.x + length, a.y + r, a.x,
                       a.y + r, r, r, a.x, a.y - r);
}

std::string rounded_rectangle(P o, double w, double h, double r) {
    // Starts just after the top-left corner and goes round with four straight edges, each followed
    // by a quarter arc of radius r.
    return fmt::format("M{:.4f},{:.4f}L{:.4f},{:.4f}A{:.4f},{:.4f} 0 0 1 {:.4f},{:.4f}"
                       "L{:.4f},{:.4f}A{:.4f},{:.4f} 0 0 1 {:.4f},{:.4f}"
                       "L{:.4f},{:.4f}A{:.4f},{:.4f} 0 0 1 {:.4f},{:.4f}"
                       "L{:.4f},{:.4f}A{:.4f},{:.4f} 0 0 1 {:.4f},{:.4f}Z",
                       o.x + r, o.y, o.x + w - r, o.y, r, r, o.x + w, o.y + r, o.x + w, o.y + h - r,
                       r, r, o.x + w - r, o.y + h, o.x + r, o.y + h, r, r, o.x, o.y + h - r, o.x,
                       o.y + r, r, r, o.x + r, o.y);
}

// Cells of a grid over the page, count of them, in shuffled order.
std::vector<P> shuffled_cells(int count, double& cell, std::mt19937& rng) {
    // Each cell is a square whose area is the page area over count: 24 cells give sqrt(240000 /
    // 24) = 100 mm, 6 columns and 4 rows. The max guards against dividing by zero.
    cell = std::sqrt(artwork_page_w * artwork_page_h / std::max(count, 1));
    const int columns = std::max(1, static_cast<int>(artwork_page_w / cell));
    std::vector<P> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back({(i % columns) * cell, (i / columns) * cell});
    // Shuffling spreads the shapes over the page in random order; the rng is seeded, so the order
    // is repeatable.
    std::shuffle(cells.begin(), cells.end(), rng);
    return cells;
}

} // namespace

std::string letters_svg(int subpaths) {
    // The seed depends on the size, and the +1, +2 and +3 keep the three designs from sharing a
    // sequence.
    std::mt19937 rng(static_cast<unsigned>(subpaths) + 1);
    std::uniform_int_distribution<int> points(8, 12), counters(1, 2);
    double cell = 0;
    // A glyph is an outline and one or two counters, 2.5 subpaths on average, so 2/5 of the count
    // gives the cells; 10 subpaths give 5 cells.
    const std::vector<P> cells = shuffled_cells(subpaths * 2 / 5 + 1, cell, rng);
    std::string body;
    int made = 0;
    for (const P at : cells) {
        if (made >= subpaths)
            break;
        const P c{at.x + cell / 2, at.y + cell / 2};
        std::string d = blob(c, 0.4 * cell, points(rng), 0.12, rng);
        ++made;
        // Counters are capped by what the count still allows, so a glyph drawn at the last allowed
        // subpath gets none.
        const int holes = std::min(counters(rng), subpaths - made);
        for (int k = 0; k < holes; ++k) {
            // Two counters sit 0.14 cell above and below the centre with radius 0.1 cell; a single
            // one is centred with radius 0.16, well inside an outline of at least 0.352 cell.
            const double dy = holes == 1 ? 0.0 : (k == 0 ? -0.14 : 0.14) * cell;
            d += blob({c.x, c.y + dy}, (holes == 1 ? 0.16 : 0.1) * cell, 8, 0.1, rng);
            ++made;
        }
        // The outline and its counters share one d string, so each glyph is one path element of
        // several subpaths.
        body += path_element(d);
    }
    return svg_document(body);
}

std::string holed_parts_svg(int subpaths) {
    std::mt19937 rng(static_cast<unsigned>(subpaths) + 2);
    std::uniform_int_distribution<int> hole_count(2, 4);
    double cell = 0;
    // A part is an outline, two to four holes and a slot, at least four subpaths when the count
    // allows, hence one cell per four.
    const std::vector<P> cells = shuffled_cells(subpaths / 4 + 1, cell, rng);
    std::string body;
    int made = 0;
    for (const P at : cells) {
        if (made >= subpaths)
            break;
        const double w = 0.9 * cell, h = 0.7 * cell;
        // The body spans 0.05 to 0.95 of the cell across and 0.15 to 0.85 down.
        const P o{at.x + 0.05 * cell, at.y + 0.15 * cell};
        std::string d = rounded_rectangle(o, w, h, 0.1 * cell);
        ++made;
        const int holes = std::min(hole_count(rng), subpaths - made);
        for (int k = 0; k < holes; ++k, ++made)
            d += circle({o.x + w * (k + 1) / (holes + 1), o.y + 0.3 * h}, 0.06 * cell);
        if (made < subpaths) {
            // The slot spans 0.25w to 0.75w at 0.7 of the height, its rounded ends reaching 0.05
            // cell further.
            d += slot({o.x + 0.25 * w, o.y + 0.7 * h}, 0.5 * w, 0.05 * cell);
            ++made;
        }
        body += path_element(d);
    }
    return svg_document(body);
}

std::string islands_svg(int subpaths) {
    std::mt19937 rng(static_cast<unsigned>(subpaths) + 3);
    std::uniform_real_distribution<double> unit(0, 1);
    // A cell holds a coastline, three lakes (two with an island) and four sea islands: ten.
    double cell = 0;
    const std::vector<P> cells = shuffled_cells(subpaths / 10 + 1, cell, rng);
    std::vector<std::string> coasts, lakes, islands;
    int made = 0;
    for (const P at : cells) {
        if (made >= subpaths)
            break;
        const P c{at.x + cell / 2, at.y + cell / 2};
        coasts.push_back(path_element(blob(c, 0.3 * cell, 48, 0.15, rng)));
        ++made;
        for (int k = 0; k < 3 && made < subpaths; ++k) {
            // Lakes sit a third of a turn apart, each shifted by up to 0.3 of a third, 0.13 cell
            // from the centre.
            const double a = 2 * std::numbers::pi * (k + unit(rng) * 0.3) / 3;
            const P lake{c.x + 0.13 * cell * std::cos(a), c.y + 0.13 * cell * std::sin(a)};
            lakes.push_back(path_element(blob(lake, 0.06 * cell, 16, 0.15, rng)));
            ++made;
            if (k < 2 && made < subpaths) {
                // Only the first two lakes get an island, centred in the lake with a third of its
                // radius.
                islands.push_back(path_element(blob(lake, 0.02 * cell, 10, 0.2, rng)));
                ++made;
            }
        }
        for (int k = 0; k < 4 && made < subpaths; ++k, ++made) {
            // Sea islands sit near the cell corners, about 0.59 cell from the centre, outside a
            // coast that reaches at most 0.345 cell.
            const P sea{at.x + (k % 2 ? 0.92 : 0.08) * cell, at.y + (k / 2 ? 0.92 : 0.08) * cell};
            islands.push_back(path_element(blob(sea, 0.03 * cell, 10, 0.2, rng)));
        }
    }
    std::string body;
    // All coasts come first, then all lakes, then all islands, so the larger shores are listed
    // first whatever their cell.
    for (const auto* list : {&coasts, &lakes, &islands})
        for (const std::string& e : *list)
            body += e;
    return svg_document(body);
}

std::string coincident_squares_svg(int count) {
    std::string body;
    for (int i = 0; i < count; ++i)
        body += path_element("M100,100L101,100L101,101L100,101Z");
    return svg_document(body);
}

std::string concentric_squares_svg(int count) {
    std::string body;
    const P c{artwork_page_w / 2, artwork_page_h / 2};
    for (int i = count; i > 0; --i) {
        // Half-widths fall by 0.025, so the sides differ by 0.05: three squares have sides 0.15,
        // 0.10 and 0.05.
        const double half = 0.025 * i;
        body += path_element(fmt::format("M{0:.3f},{1:.3f}L{2:.3f},{1:.3f}L{2:.3f},{3:.3f}"
                                         "L{0:.3f},{3:.3f}Z",
                                         c.x - half, c.y - half, c.x + half, c.y + half));
    }
    return svg_document(body);
}

std::string coincident_lines_dxf(int count) {
    std::string out = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
                      "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i)
        out += "0\nLINE\n8\n0\n10\n100.0\n20\n100.0\n30\n0.0\n11\n200.0\n21\n150.0\n31\n0.0\n";
    return out + "0\nENDSEC\n0\nEOF\n";
}

std::string use_fan_out_svg() {
    std::string body = "<defs><g id=\"g0\"><path d=\"M100,100L101,100L101,101L100,101Z\" "
                       "fill=\"none\" stroke=\"#ff0000\"/></g>\n";
    // Each level uses the one below ten times, so g5 expands to 10^5 = 100,000 squares.
    for (int level = 1; level <= 5; ++level) {
        body += fmt::format("<g id=\"g{}\">", level);
        for (int i = 0; i < 10; ++i)
            body += fmt::format("<use href=\"#g{}\"/>", level - 1);
        body += "</g>\n";
    }
    // Only g5 is used outside the defs, so all copies come through the nesting.
    return svg_document(body + "</defs><use href=\"#g5\"/>\n");
}

} // namespace vantrel::bench
