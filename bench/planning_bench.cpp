// The raster stream against what it feeds: a 4000 x 4000 dithered picture, points/s and
// pixels/s of the stream beside the points/s a 9600-baud serial line carries.
#include "planning/raster_plotter.h"
#include "planning/raster_plotter_pixels.h"
#include "platform/image/convert.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <fmt/format.h>
#include <memory>

namespace {

using namespace vantrel;

// A photograph stand-in: smooth shading with detail at several scales, dithered to one bit.
std::shared_ptr<const image::Image> dithered_photo(int size) {
    image::Image grey(size, size, image::Mode::grey);
    cv::Mat& pixels = grey.writable_pixels();
    for (int y = 0; y < size; ++y) {
        std::uint8_t* row = pixels.ptr<std::uint8_t>(y);
        for (int x = 0; x < size; ++x) {
            const double u = x / double(size), v = y / double(size);
            const double shade = 0.5 + 0.25 * std::sin(9 * u + 4 * v) * std::cos(7 * v) +
                                 0.15 * std::sin(60 * u * v) + 0.1 * (u - v);
            row[x] = static_cast<std::uint8_t>(std::clamp(shade, 0.0, 1.0) * 255);
        }
    }
    return std::make_shared<const image::Image>(image::to_one_bit_dithered(grey));
}

const std::shared_ptr<const image::Image>& photo() {
    static const auto image = dithered_photo(4000);
    return image;
}

// Power fraction of a one-bit or grey pixel: black works at full power.
double power_of(std::int32_t v) {
    return (255 - v) / 255.0;
}

std::shared_ptr<planning::RasterPlotter> plotter_for(int traversal, bool filtered) {
    const auto& image = photo();
    return std::make_shared<planning::RasterPlotter>(
        std::make_shared<planning::ImagePixels>(image), image->width(), image->height(), traversal,
        filtered ? 0.0 : 255.0, 20.0, 0, 0, 1,
        filtered ? planning::PixelFilter(power_of) : planning::PixelFilter());
}

// Points per second that a 9600-baud line (8N1: 960 bytes/s) carries when each point is
// written as a plotter cut piece ",y,x" in scene units; measured over the stream itself.
double line_points_per_second(int traversal) {
    long points = 0;
    double bytes = 0;
    for (const planning::RasterPoint& p : plotter_for(traversal, true)->plot()) {
        ++points;
        bytes += fmt::formatted_size(",{},{}", p.y, p.x);
    }
    return 960.0 / (bytes / double(points));
}

void stream(benchmark::State& state, int traversal, bool filtered) {
    const auto& image = photo();
    long points = 0;
    for (auto _ : state) {
        points = 0;
        long checksum = 0;
        for (const planning::RasterPoint& p : plotter_for(traversal, filtered)->plot()) {
            ++points;
            checksum += p.x;
        }
        benchmark::DoNotOptimize(checksum);
    }
    const double pixels = double(image->width()) * image->height();
    state.counters["points/s"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels/s"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["points"] = double(points);
    state.counters["9600baud_points/s"] = line_points_per_second(traversal);
}

void BM_RasterStream_Horizontal(benchmark::State& state) {
    stream(state, planning::X_AXIS, true);
}
void BM_RasterStream_Vertical(benchmark::State& state) {
    stream(state, planning::Y_AXIS, true);
}
// Raw pixels, no filter call: what the per-pixel filter costs.
void BM_RasterStream_HorizontalUnfiltered(benchmark::State& state) {
    stream(state, planning::X_AXIS, false);
}

BENCHMARK(BM_RasterStream_Horizontal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterStream_Vertical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterStream_HorizontalUnfiltered)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
