/*
 * Helpers the window benchmarks share: a benchmark's main either runs its benchmarks or, given
 * "--probe", a probe, and probe_under_display reruns this same executable that way under xvfb-run
 * and returns what it prints. Inside, the probe opens the display with open_probe_display, starts
 * the program through StartedProgram, finds its window with program_window and reads pixels with
 * grab. StartedProgram's destructor ends the program with SIGTERM and waits for it before removing
 * its HOME, so a probe that returns early does not leave the program behind.
 */
#include "bench/x_program.h"

#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the program inherits the probe's environment, including the HOME the
// constructor has just set.
extern char** environ;

namespace vantrel::bench {

double ms_since(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// XGetImage returns null when the region cannot be read, for instance when it reaches past the
// screen, and then the result is empty.
std::vector<std::uint32_t> grab(Display* display, const Region& r) {
    std::vector<std::uint32_t> out;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), r.x, r.y, static_cast<unsigned>(r.width),
                  static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    // Row-major, one value per pixel: the pixel at (x, y) is at y * width + x, the indexing the
    // probes' scans use.
    out.resize(static_cast<std::size_t>(r.width) * r.height);
    // Rows are copied one at a time because bytes_per_line can exceed width * 4 when the image's
    // rows are padded; other depths go through XGetPixel pixel by pixel.
    for (int y = 0; y < r.height; ++y)
        if (image->bits_per_pixel == 32)
            std::memcpy(&out[static_cast<std::size_t>(y) * r.width],
                        image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<std::size_t>(r.width) * 4);
        else
            for (int x = 0; x < r.width; ++x)
                out[static_cast<std::size_t>(y) * r.width + x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y));
    XDestroyImage(image);
    return out;
}

// Empty when neither property can be read; the title is taken with its item count rather than read
// up to a terminator.
std::string window_name(Display* display, Window window) {
    XTextProperty text{};
    std::string out;
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetTextProperty(display, window, &text, net_name) && text.value) {
        out.assign(reinterpret_cast<char*>(text.value), text.nitems);
        XFree(text.value);
    } else if (XGetWMName(display, window, &text) && text.value) {
        out.assign(reinterpret_cast<char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return out;
}

Display* open_probe_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display)
        XSetErrorHandler([](Display*, XErrorEvent* error) {
            if (error->error_code == BadWindow || error->error_code == BadDrawable)
                return 0;
            char text[256] = {};
            XGetErrorText(error->display, error->error_code, text, sizeof text);
            std::fprintf(stderr, "X error in the probe: %s (request %d)\n", text,
                         static_cast<int>(error->request_code));
            return 0;
        });
    return display;
}

// Only the root's direct children are checked, in the order XQueryTree returns them, and the first
// mapped one whose title matches is taken.
std::optional<Window> program_window(Display* display) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            window_name(display, children[i]).starts_with("Vantrel V"))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

// The HOME folder carries the probe's pid, so probes running side by side do not share it.
StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args)
    : home_(std::filesystem::temp_directory_path() /
            fmt::format("vantrel_bench_window_home_{}", getpid())) {
    std::filesystem::create_directories(home_);
    // This changes the probe's own environment, which the child inherits through environ.
    setenv("HOME", home_.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The program is a path: posix_spawn does not search PATH. On failure pid_ stays 0, so
    // started() answers false.
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        pid_ = 0;
}

StartedProgram::~StartedProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting here means the program has exited before its HOME is removed.
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(home_, ignored);
}

std::string probe_under_display(const std::vector<std::string>& args) {
    // "-a" lets xvfb-run choose a free display number; /proc/self/exe names this benchmark's own
    // executable, which is what runs as the probe.
    std::string command = fmt::format("xvfb-run -a -s '-screen 0 1600x1000x24' '{}' --probe",
                                      std::filesystem::read_symlink("/proc/self/exe").string());
    for (const std::string& arg : args)
        command += fmt::format(" '{}'", arg);
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char line[256];
    // A line longer than the buffer arrives in pieces, and concatenating them keeps it whole; the
    // exit status from pclose is not looked at, so callers judge only by what was printed.
    while (std::fgets(line, sizeof line, pipe))
        out += line;
    pclose(pipe);
    return out;
}

int probe_or_benchmarks(int argc, char** argv, Probe probe) {
    // Five words: this executable, "--probe", the program, the design and the probe's option.
    if (argc == 5 && std::strcmp(argv[1], "--probe") == 0)
        return probe(argv[2], argv[3], argv[4]);
    // Anything else goes to Google Benchmark, which takes its own flags from the command line.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vantrel::bench
