// The round trip: the letter stream our interpreter writes for a job, behind an engrave-file
// header, reads back through the engrave-file reader as the same geometry within one step
// and at the same speed. A fault in letters, directions or distances on either side shows.
#include "devices/laser/egv_reader.h"
#include "devices/laser/testing/lhymicro_fixture.h"
#include "planning/plot_objects.h"
#include "platform/geom/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantrel::laser {
namespace {

const std::string header = "Document type : LHYMICRO-GL file\nFile version: 1.0.01\n"
                           "Copyright: Unknown\nCreator-Software: Vantrel\n\n%0%0%0%0%\n";

struct Pt {
    double x, y;
};

double distance_to_segment(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distance_to_polyline(Pt p, const std::vector<Pt>& line) {
    double best = 1e18;
    for (std::size_t i = 1; i < line.size(); ++i)
        best = std::min(best, distance_to_segment(p, line[i - 1], line[i]));
    return best;
}

struct RoundTripCase {
    const char* name;
    std::vector<Pt> polyline; // cut from the first point on
};

class EgvRoundTrip : public testing::LhymicroTest,
                     public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(EgvRoundTrip, ReadsBackAsTheSameCut) {
    const auto& polyline = GetParam().polyline;
    geom::Path path;
    path.move_to({polyline[0].x, polyline[0].y});
    for (std::size_t i = 1; i < polyline.size(); ++i)
        path.line_to({polyline[i].x, polyline[i].y});
    interp->speed = 20.0;
    interp->plot_path(std::make_shared<planning::PlotPath>(std::move(path)));
    interp->ensure_program_mode();
    interp->execute();
    interp->ensure_rapid_mode();
    const std::string stream = pipe->take();
    SCOPED_TRACE(stream);

    // The lines read back, each from where the head was.
    std::vector<std::pair<Pt, Pt>> lines;
    Pt at{0, 0};
    std::optional<double> speed;
    for (const auto& block : parse_egv(header + stream)) {
        for (const auto& step : block.path) {
            const Pt to{step.to.x, step.to.y};
            if (step.line) {
                lines.emplace_back(at, to);
                speed = block.speed;
            }
            at = to;
        }
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_TRUE(speed);
    EXPECT_NEAR(*speed, 20.0, 0.05);
    // Every cut read back lies on the path, and every corner of the path is reached.
    for (const auto& [a, b] : lines) {
        EXPECT_LE(distance_to_polyline(a, polyline), 1.0) << a.x << "," << a.y;
        EXPECT_LE(distance_to_polyline(b, polyline), 1.0) << b.x << "," << b.y;
    }
    for (const Pt& corner : polyline) {
        double nearest = 1e18;
        for (const auto& [a, b] : lines)
            nearest = std::min({nearest, std::hypot(a.x - corner.x, a.y - corner.y),
                                std::hypot(b.x - corner.x, b.y - corner.y)});
        EXPECT_LE(nearest, 1.0) << corner.x << "," << corner.y;
    }
    EXPECT_NEAR(lines.front().first.x, polyline.front().x, 1.0);
    EXPECT_NEAR(lines.back().second.y, polyline.back().y, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EgvRoundTrip,
    ::testing::Values(
        RoundTripCase{"Square", {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}}},
        RoundTripCase{"Diagonals", {{500, 500}, {800, 800}, {1100, 500}, {800, 200}}},
        RoundTripCase{"SlantedLines", {{0, 0}, {700, 300}, {100, 950}, {-400, -120}}},
        RoundTripCase{"LongSides", {{100, 100}, {12000, 100}, {12000, 7000}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::laser
