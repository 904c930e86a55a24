#pragma once
// What the benchmarks that watch the real program from outside share: they run themselves again
// under a display of their own (xvfb-run, a 1600 x 1000 screen) with "--probe", start the
// program there with its own HOME, and find its main window as an X client beside it.
#include <X11/Xlib.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vantrel::bench {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point from);

// The display the probe watches from. A window listed a moment ago may be gone when it is asked
// about (the loading dialog closing): such an error is taken as the answer "no such window"
// rather than ending the probe, as Xlib's own handler would. Null when there is no display.
Display* open_probe_display();

// A part of the screen, in pixels.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// The screen's pixels in the region, 0x00RRGGBB; empty when they cannot be read.
std::vector<std::uint32_t> grab(Display* display, const Region& r);

// The designs the probes open are red strokes on a white and grey bed: red less green above
// 4 %, so that a stroke under a pixel wide (pale pink) counts too, grey, white or blue never.
inline bool reddish(std::uint32_t p) {
    return static_cast<int>((p >> 16) & 0xff) - static_cast<int>((p >> 8) & 0xff) > 10;
}

// A window's title (_NET_WM_NAME, else WM_NAME).
std::string window_name(Display* display, Window window);

// The program's main window: a mapped top-level window whose title starts "Vantrel V".
std::optional<Window> program_window(Display* display);

// The program started on its arguments with a HOME of its own; ended (SIGTERM) and its HOME
// removed when this goes.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args);
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram();
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    std::filesystem::path home_;
};

// A window benchmark's main: "--probe" and three arguments (the program, the design, one of
// the probe's own) run the probe, under the display probe_under_display made; anything else
// runs the benchmarks.
using Probe = int (*)(const char* program, const char* design, const char* option);
int probe_or_benchmarks(int argc, char** argv, Probe probe);

// This benchmark's own program again under xvfb-run, "--probe" first, then args; its standard
// output.
std::string probe_under_display(const std::vector<std::string>& args);

} // namespace vantrel::bench
