// Each built-in raster script over a 4000 x 4000 grey picture: time, and the peak of picture
// memory (every OpenCV matrix counted) against the picture's own bytes. Beside it, when
// ImageMagick's convert is installed, the time it takes for resize, unsharp and
// Floyd-Steinberg dither of the same picture, and the ratio.
#include "bench/quick.h"
#include "planning/raster_scripts.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <opencv2/core.hpp>
#include <string>

namespace {

using namespace vantrel;

// Counts the bytes of every matrix OpenCV allocates, the way its default allocator works.
class CountingAllocator final : public cv::MatAllocator {
public:
    // Sizes the block by walking dimensions last to first, filling each automatic step with the
    // bytes below it; for the 4000 x 4000 CV_8UC1 picture, step[1] = 1, then step[0] = 4000, and
    // total ends at 16,000,000.
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step,
                           cv::AccessFlag, cv::UMatUsageFlags) const override {
        size_t total = CV_ELEM_SIZE(type);
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                // With caller memory and an explicit step, that step replaces the running size, so
                // padded rows count at their stride.
                if (data0 && step[i] != cv::Mat::AUTO_STEP)
                    total = step[i];
                else
                    step[i] = total;
            }
            total *= static_cast<size_t>(sizes[i]);
        }
        auto* data =
            data0 ? static_cast<uchar*>(data0) : static_cast<uchar*>(cv::fastMalloc(total));
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        u->size = total;
        // Caller memory is only flagged, never counted, so deallocate neither frees it nor
        // subtracts it.
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        else
            add(static_cast<long>(total));
        return u;
    }
    // This overload allocates nothing and only reports whether the data already exists.
    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override {
        return u != nullptr;
    }
    void deallocate(cv::UMatData* u) const override {
        if (!u)
            return;
        // Mirrors allocate: only blocks taken with fastMalloc here are freed and taken off the
        // count.
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            cv::fastFree(u->origdata);
            add(-static_cast<long>(u->size));
        }
        delete u;
    }
    // Lowers the peak to what is held now, so the next peak is measured from this point.
    void reset_peak() const { peak_ = in_use_.load(); }
    long peak() const { return peak_; }
    long in_use() const { return in_use_; }

private:
    // Adds to the bytes in use, then raises the peak by compare-and-swap; a failed exchange
    // reloads seen, and the loop ends once the peak is at least now.
    void add(long bytes) const {
        const long now = in_use_ += bytes;
        long seen = peak_;
        while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
        }
    }
    mutable std::atomic<long> in_use_{0}, peak_{0};
};

// One static allocator lives for the whole run, since OpenCV keeps a pointer to it as the default.
CountingAllocator& counter() {
    static CountingAllocator allocator;
    return allocator;
}

constexpr int side = 4000;

const image::Image& photo() {
    static const image::Image picture = [] {
        // Installed before the picture is built, so the picture and every matrix after it are
        // counted.
        cv::Mat::setDefaultAllocator(&counter());
        cv::Mat m(side, side, CV_8UC1);
        for (int y = 0; y < side; ++y) {
            auto* row = m.ptr<std::uint8_t>(y);
            for (int x = 0; x < side; ++x) {
                const double u = x / double(side), v = y / double(side);
                // Waves plus a diagonal ramp, clamped to 0..1 and scaled to a byte.
                const double shade = 0.5 + 0.25 * std::sin(9 * u + 4 * v) * std::cos(7 * v) +
                                     0.15 * std::sin(60 * u * v) + 0.1 * (u - v);
                row[x] = static_cast<std::uint8_t>(std::clamp(shade, 0.0, 1.0) * 255);
            }
        }
        return image::Image::from_pixels(m, image::Mode::grey);
    }();
    return picture;
}

// Seconds ImageMagick's convert takes for the comparable steps, or a negative number.
double convert_seconds() {
    // A missing convert gives -1 before any file is written.
    if (std::system("/usr/bin/convert -version 2>/dev/null | grep -q ImageMagick") != 0)
        return -1;
    const std::string in = "/tmp/vantrel_bench_photo.pgm", out = "/tmp/vantrel_bench_photo.pbm";
    {
        std::ofstream f(in, std::ios::binary);
        // Binary PGM: magic, width and height, maximum 255, then one byte per pixel for side *
        // side pixels.
        f << "P5\n" << side << " " << side << "\n255\n";
        f.write(reinterpret_cast<const char*>(photo().pixels().data), side * side);
    }
    const std::string command = "/usr/bin/convert " + in +
                                " -resize 33.333% -unsharp 0x4+5+0 -dither FloydSteinberg "
                                "-monochrome " +
                                out + " 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Both temporary files are removed whether convert succeeded or not.
    std::remove(in.c_str());
    std::remove(out.c_str());
    return status == 0 ? seconds : -1;
}

void BM_Script(benchmark::State& state) {
    // The benchmark argument indexes the built-in script list; DenseRange(0, 5) runs six of them.
    const auto& [name, script] =
        planning::RasterScripts::built_in()[static_cast<std::size_t>(state.range(0))];
    const image::Image& picture = photo();
    // The peak is reset and the baseline taken after the picture exists, so only the script's own
    // matrices show; a peak 32,000,000 bytes above before gives 2.
    counter().reset_peak();
    const long before = counter().in_use();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(planning::RasterScripts::wizard_image(picture, {}, script));
        // Only the last iteration's time is kept for the ratio.
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetLabel(name);
    const double picture_bytes = double(side) * side;
    state.counters["peak_per_picture_bytes"] = (counter().peak() - before) / picture_bytes;
    // Static, so convert is timed once and shared by every script's run.
    static const double imagemagick = convert_seconds();
    if (imagemagick > 0) {
        state.counters["imagemagick_s"] = imagemagick;
        state.counters["time_per_imagemagick"] = seconds / imagemagick;
    }
}
BENCHMARK(BM_Script)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vantrel::bench::iterations(3));

} // namespace

BENCHMARK_MAIN();
