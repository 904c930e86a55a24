// How long the window's thread is held at once while a large design loads, measured from
// outside: the program runs under a display of its own (xvfb-run) with a generated design on
// its command line, and this program, as an X client beside it, pings the program's main
// window with the window manager's ping (_NET_WM_PING) one ping at a time, 10 ms apart. The
// toolkit answers a ping from its event loop, so a late answer is a thread that was busy: the
// longest wait for an answer is the longest stall, within the ping's 10 ms. "load" is from the
// window's first answer until its title names the design (reading, the loading dialog, the
// commit); "after" the 15 s that follow (the first frames and the tree). Goal: 100 ms.
// VANTREL_STALL_TRACE=1 prints each stall past 100 ms with its time from the start.
#include "bench/large_svg.h"
#include "bench/x_program.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace {

using vantrel::bench::Clock;
using vantrel::bench::ms_since;

// One ping and the time until its answer, or nothing after `limit_ms`.
std::optional<double> ping(Display* display, Window window, long serial, double limit_ms) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
    event.xclient.data.l[1] = serial;
    event.xclient.data.l[2] = static_cast<long>(window);
    const auto sent = Clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const int fd = ConnectionNumber(display);
    while (ms_since(sent) < limit_ms) {
        while (XPending(display)) {
            XEvent answer;
            XNextEvent(display, &answer);
            if (answer.type == ClientMessage && answer.xclient.data.l[1] == serial)
                return ms_since(sent);
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval wait{0, 2000};
        select(fd + 1, &set, nullptr, nullptr, &wait);
    }
    return std::nullopt;
}

// Under the display: starts the program on the design and pings its window; prints
// "load_ms=<longest stall during the load> after_ms=<... after it> loaded_s=<title time>".
int probe(const char* program, const char* design) {
    Display* display = vantrel::bench::open_probe_display();
    if (!display)
        return 2;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const vantrel::bench::StartedProgram running(program, {design});
    if (!running.started())
        return 2;
    const auto start = Clock::now();
    const std::string wanted = std::filesystem::path(design).filename().string();
    std::optional<Window> window;
    double load_ms = 0, after_ms = 0;
    std::optional<double> loaded_s;
    long serial = 1;
    while (ms_since(start) < 120'000) {
        if (!window) {
            window = vantrel::bench::program_window(display);
            usleep(10'000);
            continue;
        }
        const auto answer = ping(display, *window, ++serial, 30'000);
        const double waited = answer.value_or(30'000);
        if (waited > 100 && std::getenv("VANTREL_STALL_TRACE"))
            std::fprintf(stderr, "at %.2f s: %.0f ms\n", ms_since(start) / 1000.0, waited);
        if (!loaded_s) {
            load_ms = std::max(load_ms, waited);
            if (vantrel::bench::window_name(display, *window).find(wanted) != std::string::npos)
                loaded_s = ms_since(start) / 1000.0;
        } else {
            after_ms = std::max(after_ms, waited);
            if (ms_since(start) / 1000.0 > *loaded_s + 15)
                break;
        }
        usleep(10'000);
    }
    XCloseDisplay(display);
    std::printf("load_ms=%.1f after_ms=%.1f loaded_s=%.2f\n", load_ms, after_ms,
                loaded_s.value_or(-1));
    return loaded_s ? 0 : 1;
}

struct Stalls {
    double load_ms = -1, after_ms = -1, loaded_s = -1;
};

Stalls run_probe(const std::filesystem::path& design) {
    Stalls out;
    const std::string printed =
        vantrel::bench::probe_under_display({VANTREL_PROGRAM, design.string()});
    const std::size_t at = printed.find("load_ms=");
    if (at != std::string::npos)
        std::sscanf(printed.c_str() + at, "load_ms=%lf after_ms=%lf loaded_s=%lf", &out.load_ms,
                    &out.after_ms, &out.loaded_s);
    return out;
}

void BM_WindowLoadLongestStall(benchmark::State& state) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        state.SkipWithError("xvfb-run is not installed");
        return;
    }
    const int paths = static_cast<int>(state.range(0));
    const auto design = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_stall_{}.svg", paths), paths, 15.0);
    Stalls worst;
    for (auto _ : state) {
        const Stalls s = run_probe(design);
        if (s.loaded_s < 0) {
            state.SkipWithError("the window never showed the design");
            break;
        }
        state.SetIterationTime(s.loaded_s);
        worst.load_ms = std::max(worst.load_ms, s.load_ms);
        worst.after_ms = std::max(worst.after_ms, s.after_ms);
        worst.loaded_s = std::max(worst.loaded_s, s.loaded_s);
    }
    std::filesystem::remove(design);
    state.counters["stall_load_ms"] = worst.load_ms;
    state.counters["stall_after_ms"] = worst.after_ms;
    state.counters["loaded_s"] = worst.loaded_s;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_WindowLoadLongestStall)
    ->ArgName("paths")
    ->Arg(50'000)
    ->Arg(318'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--probe") == 0)
        return probe(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
