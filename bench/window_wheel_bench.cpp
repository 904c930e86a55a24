// A wheel step over a large design in the real window, as a person sees it: the program runs
// under a display of its own (xvfb-run) with a generated design of small parts on its command
// line; this program, an X client beside it, reads the screen's pixels where the design is drawn
// (every couple of milliseconds), puts the pointer on the design's centre and turns the wheel one
// notch at a time, in and out in turn, through the X test extension. "shown_ms": from the notch
// until the picture first changed (the design at the new zoom, the last sharp picture scaled
// there until the sharp one is drawn); "sharp_ms": until its last change (the sharp picture
// whole), each the median over the steps, with the slowest step's beside it. The renderer's own
// figures for the same design are bench_scene_window's BM_SceneWheelStep. Goals: at 50,000 paths
// a wheel step redrawn within 100 ms; at 500,000 the stand-in shown within 30 ms and the sharp
// picture within 0.5 s.
#include "bench/large_svg.h"
#include "bench/x_program.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vantrel::bench::Clock;
using vantrel::bench::grab;
using vantrel::bench::ms_since;
using vantrel::bench::reddish;
using vantrel::bench::Region;

// Whether a thousandth of the pixels or more moved by more than a little in some channel. The
// probe reads the screen every couple of milliseconds on the program's own cores, so it skips
// runs of equal pixels and stops counting once the answer is known: what it spends here is
// taken from the program it watches.
bool differs(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    const std::size_t size = std::min(a.size(), b.size());
    const std::size_t enough = (std::max(a.size(), b.size()) + 999) / 1000;
    constexpr std::size_t run = 64;
    std::size_t n = 0;
    for (std::size_t from = 0; from < size; from += run) {
        const std::size_t to = std::min(size, from + run);
        if (std::memcmp(&a[from], &b[from], (to - from) * sizeof a[0]) == 0)
            continue;
        for (std::size_t i = from; i < to; ++i)
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a[i] >> shift) & 0xff) -
                             static_cast<int>((b[i] >> shift) & 0xff)) > 16) {
                    if (++n >= enough)
                        return true;
                    break;
                }
    }
    return n >= enough;
}

// Waits until two reads of the region 500 ms apart are alike; false after limit_ms.
bool settle(Display* display, const Region& r, double limit_ms) {
    const auto start = Clock::now();
    std::vector<std::uint32_t> last = grab(display, r);
    while (ms_since(start) < limit_ms) {
        usleep(500'000);
        std::vector<std::uint32_t> now = grab(display, r);
        if (!differs(last, now))
            return true;
        last = std::move(now);
    }
    return false;
}

// Whether a window other than the program's main one is up: the load's progress dialog, shown
// while a large design loads with the bed and the origin's red mark settled behind it.
bool other_window_shown(Display* display, Window main) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes a{};
        shown = children[i] != main && XGetWindowAttributes(display, children[i], &a) &&
                a.map_state == IsViewable && !a.override_redirect && a.width > 1 && a.height > 1;
    }
    if (children)
        XFree(children);
    return shown;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Under the display: prints "drawn_s=<the design drawn> shown_ms=<median> shown_max_ms=<...>
// sharp_ms=<median> sharp_max_ms=<...>".
int probe(const char* program, const char* design, int steps) {
    Display* display = vantrel::bench::open_probe_display();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return 2;
    vantrel::bench::StartedProgram running(program, {design});
    if (!running.started())
        return 2;
    const auto start = Clock::now();
    std::optional<Window> window;
    while (!window && ms_since(start) < 60'000) {
        window = vantrel::bench::program_window(display);
        usleep(20'000);
    }
    XWindowAttributes a{};
    if (!window || !XGetWindowAttributes(display, *window, &a))
        return 1;
    // The scene is right of the project tree, whose labels are red too.
    const Region scene{a.x + a.width / 4, a.y, a.width - a.width / 4, a.height};
    std::size_t count = 0;
    while (ms_since(start) < 60'000) {
        std::vector<std::uint32_t> pixels = grab(display, scene);
        count = static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), reddish));
        if (count > 300 && !other_window_shown(display, *window) && settle(display, scene, 30'000))
            break;
        usleep(50'000);
    }
    const double drawn_s = ms_since(start) / 1000.0;
    // The design's box on the screen, from its red strokes.
    const std::vector<std::uint32_t> pixels = grab(display, scene);
    int left = scene.width, right = -1, top = scene.height, bottom = -1;
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x)
            if (reddish(pixels[static_cast<std::size_t>(y) * scene.width + x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < left)
        return 1;
    const Region region{scene.x + left, scene.y + top, right - left + 1, bottom - top + 1};
    XTestFakeMotionEvent(display, -1, region.x + region.width / 2, region.y + region.height / 2, 0);
    XFlush(display);
    settle(display, region, 5'000);
    std::vector<double> shown, sharp;
    for (int step = 0; step < steps; ++step) {
        std::vector<std::uint32_t> last = grab(display, region);
        const unsigned button = step % 2 == 0 ? 4 : 5;
        const auto notch = Clock::now();
        XTestFakeButtonEvent(display, button, True, 0);
        XTestFakeButtonEvent(display, button, False, 0);
        XFlush(display);
        double first = -1, latest = -1;
        while (ms_since(notch) < 5'000) {
            // A read every 2 ms: the display server answers the program too.
            usleep(2'000);
            std::vector<std::uint32_t> now = grab(display, region);
            const double t = ms_since(notch);
            if (differs(last, now)) {
                if (first < 0)
                    first = t;
                latest = t;
                last = std::move(now);
            } else if (latest >= 0 && t - latest > 1'000) {
                break;
            }
        }
        if (first < 0)
            return 1;
        shown.push_back(first);
        sharp.push_back(latest);
    }
    XCloseDisplay(display);
    std::printf("drawn_s=%.2f shown_ms=%.1f shown_max_ms=%.1f sharp_ms=%.1f sharp_max_ms=%.1f\n",
                drawn_s, median(shown), *std::max_element(shown.begin(), shown.end()),
                median(sharp), *std::max_element(sharp.begin(), sharp.end()));
    return 0;
}

void BM_WindowWheelStep(benchmark::State& state) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        state.SkipWithError("xvfb-run is not installed");
        return;
    }
    const int paths = static_cast<int>(state.range(0));
    const auto design = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_wheel_{}.svg", paths), paths, 15.0);
    for (auto _ : state) {
        const std::string printed =
            vantrel::bench::probe_under_display({VANTREL_PROGRAM, design.string(), "10"});
        double drawn = -1, shown = -1, shown_max = -1, sharp = -1, sharp_max = -1;
        const std::size_t at = printed.find("drawn_s=");
        if (at == std::string::npos ||
            std::sscanf(printed.c_str() + at,
                        "drawn_s=%lf shown_ms=%lf shown_max_ms=%lf sharp_ms=%lf sharp_max_ms=%lf",
                        &drawn, &shown, &shown_max, &sharp, &sharp_max) != 5) {
            state.SkipWithError("the window never answered the wheel");
            break;
        }
        state.SetIterationTime(sharp / 1000.0);
        state.counters["drawn_s"] = drawn;
        state.counters["shown_ms"] = shown;
        state.counters["shown_max_ms"] = shown_max;
        state.counters["sharp_ms"] = sharp;
        state.counters["sharp_max_ms"] = sharp_max;
        if (paths >= 500'000) {
            state.counters["goal_shown_ms"] = 30;
            state.counters["goal_sharp_ms"] = 500;
        } else {
            state.counters["goal_ms"] = 100;
        }
    }
    std::filesystem::remove(design);
}
BENCHMARK(BM_WindowWheelStep)
    ->ArgName("paths")
    ->Arg(2'861)
    ->Arg(50'000)
    ->Arg(500'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return vantrel::bench::probe_or_benchmarks(
        argc, argv, [](const char* program, const char* design, const char* option) {
            return probe(program, design, std::atoi(option));
        });
}
