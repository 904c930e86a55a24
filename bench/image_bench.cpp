// The image steps a raster job runs on a photograph-sized picture: dithering and PNG writing
// and reading, in megapixels per second.
#include "platform/image/codec.h"
#include "platform/image/convert.h"
#include "platform/image/geometry.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace vantrel::image;

// A 4000×4000 (16 megapixel) grey image, built once. Because sin·cos lies in [-1, 1], each value
// falls in [0, 255] before the cast truncates it.
const Image& grey_photo() {
    static const Image image = [] {
        const int size = 4000;
        Image grey(size, size, Mode::grey);
        cv::Mat& pixels = grey.writable_pixels();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(
                    127.5 + 127.5 * std::sin(x * 0.01) * std::cos(y * 0.013 + x * 0.002));
        return grey;
    }();
    return image;
}

void set_rate(benchmark::State& state, const Image& image) {
    // kIsIterationInvariantRate multiplies the per-iteration figure (16 megapixels here) by
    // iterations and divides by elapsed time, giving megapixels per second.
    state.counters["Mpixels/s"] = benchmark::Counter(double(image.width()) * image.height() / 1e6,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DitherFloydSteinberg(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(to_one_bit_dithered(grey_photo()));
    set_rate(state, grey_photo());
}

void BM_EncodePng(benchmark::State& state) {
    // With one_bit = 1 the dithered image is encoded, and with 0 the grey one. Dithering happens
    // outside the timed loop.
    const Image image = state.range(0) ? to_one_bit_dithered(grey_photo()) : grey_photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(encode_png(image));
    set_rate(state, image);
}

void BM_DecodePng(benchmark::State& state) {
    const Image image = state.range(0) ? to_one_bit_dithered(grey_photo()) : grey_photo();
    // Encoded once, so the loop times decoding alone.
    const std::vector<std::uint8_t> bytes = encode_png(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_image(bytes, "bench"));
    set_rate(state, image);
}

void BM_RotateBicubic(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rotate(grey_photo(), 22, Resampling::bicubic, true));
    // The rate counts the source image's pixels.
    set_rate(state, grey_photo());
}

BENCHMARK(BM_DitherFloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Arg(0)->Arg(1)->ArgName("one_bit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng)->Arg(0)->Arg(1)->ArgName("one_bit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateBicubic)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
