// The floor under every headless job: `vantrel -z -b` of a batch holding only `shutdown`, run
// as a user runs it (its own HOME, so the settings file is made anew each time), timed from the
// spawn to its end, with its peak memory (the child's maximum resident set) and the number of
// shared libraries the loader maps for it. Goals: at most 0.25 s and 60 MB.
// Beside it, the headless job a user runs on a design: `vantrel -z -b` of a batch that loads
// it, `plan default` and `plan fulfill`, with the plotter on a pty that reads at once, from the
// spawn to the first byte on the wire (goal 0.5 s for the 2,861-path design the window's start
// benchmark opens), with the run's peak memory until then.
#include "bench/large_svg.h"
#include "bench/quick.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    double seconds = 0;
    double peak_mb = 0;
    bool ok = false;
};

// Starts the program with its output to a file; extra_env is added to the environment.
pid_t spawn_program(const std::vector<std::string>& args, const fs::path& home,
                    const std::vector<std::string>& extra_env, const fs::path& output) {
    std::vector<std::string> env = extra_env;
    env.push_back("HOME=" + home.string());
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 5) != "HOME=")
            env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for a spawned program; the time is counted from `start`.
Run wait_program(pid_t pid, std::chrono::steady_clock::time_point start) {
    Run run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peak_mb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return run;
}

Run run_program(const std::vector<std::string>& args, const fs::path& home,
                const std::vector<std::string>& extra_env, const fs::path& output) {
    const auto start = std::chrono::steady_clock::now();
    return wait_program(spawn_program(args, home, extra_env, output), start);
}

// The loader's own list of what it maps (as ldd shows it), counted.
int shared_libraries(const fs::path& scratch) {
    const fs::path listing = scratch / "libraries.txt";
    if (!run_program({VANTREL_PROGRAM}, scratch, {"LD_TRACE_LOADED_OBJECTS=1"}, listing).ok)
        return -1;
    std::ifstream in(listing);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("=>") != std::string::npos || line.find(".so") != std::string::npos)
            ++count;
    return count;
}

void BM_EmptyHeadlessRun(benchmark::State& state) {
    const fs::path scratch =
        fs::temp_directory_path() / fmt::format("vantrel_bench_start_{}", getpid());
    fs::create_directories(scratch);
    const fs::path batch = scratch / "shutdown.txt";
    std::ofstream(batch) << "shutdown\n";
    double total = 0, best = 1e9, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        const fs::path home = scratch / fmt::format("home{}", runs);
        fs::create_directories(home);
        const Run run = run_program({VANTREL_PROGRAM, "-z", "-b", batch.string()}, home, {},
                                    scratch / "out.txt");
        if (!run.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        best = std::min(best, run.seconds);
        peak = std::max(peak, run.peak_mb);
        ++runs;
    }
    if (runs > 0) {
        state.counters["run_s"] = total / runs;
        state.counters["best_run_s"] = best;
        state.counters["peak_MB"] = peak;
        state.counters["libraries"] = shared_libraries(scratch);
        state.counters["goal_s"] = 0.25;
        state.counters["goal_MB"] = 60;
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}
BENCHMARK(BM_EmptyHeadlessRun)
    ->UseManualTime()
    ->Iterations(vantrel::bench::iterations(10))
    ->Unit(benchmark::kMillisecond);

// A pretend plotter: the master side of a pty that is read as fast as bytes come. The side the
// program opens stays open here too, so the master never reads an end before the program has
// opened its port.
class PtyPlotter {
public:
    PtyPlotter() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        port_ = ptsname(master_);
        held_ = open(port_.c_str(), O_RDWR | O_NOCTTY);
        termios raw{};
        if (held_ >= 0 && tcgetattr(held_, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(held_, TCSANOW, &raw);
        }
    }
    ~PtyPlotter() {
        if (held_ >= 0)
            close(held_);
        if (master_ >= 0)
            close(master_);
    }
    PtyPlotter(const PtyPlotter&) = delete;
    PtyPlotter& operator=(const PtyPlotter&) = delete;

    bool ready() const { return held_ >= 0; }
    const std::string& port() const { return port_; }

    // Reads what arrives within `wait_ms`; the number of bytes, 0 when nothing came.
    std::size_t read_some(int wait_ms) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, wait_ms) <= 0 || !(ready.revents & POLLIN))
            return 0;
        char buffer[65536];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

private:
    int master_ = -1;
    int held_ = -1;
    std::string port_;
};

void BM_DesignToFirstByte(benchmark::State& state) {
    const int paths = static_cast<int>(state.range(0));
    const fs::path scratch =
        fs::temp_directory_path() / fmt::format("vantrel_bench_design_{}", getpid());
    fs::create_directories(scratch);
    const fs::path design = vantrel::bench::generate_large_svg(
        fmt::format("vantrel_bench_design_{}.svg", paths), paths, 15.0);
    const fs::path batch = scratch / "job.txt";
    std::ofstream(batch) << fmt::format("load {}\nplan default\nplan fulfill\n", design.string());
    double first_total = 0, first_best = 1e9, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        PtyPlotter plotter;
        if (!plotter.ready()) {
            state.SkipWithError("no pty could be opened");
            break;
        }
        const fs::path home = scratch / fmt::format("home{}", runs);
        fs::create_directories(home);
        std::ofstream(home / ".Vantrel3")
            << fmt::format("[1]\ncom={}\ntype=HPGL\n", plotter.port());
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawn_program({VANTREL_PROGRAM, "-z", "-b", batch.string()}, home, {},
                                        scratch / "out.txt");
        // The rest of the job goes out at the pace the plotter's controller keeps for a real
        // line (minutes for this design), so the run is ended once the first byte is in.
        double first = -1;
        int status = 0;
        while (pid > 0 && first < 0 && waitpid(pid, &status, WNOHANG) == 0)
            if (plotter.read_some(5) > 0)
                first =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (pid > 0 && first >= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        if (first < 0) {
            state.SkipWithError("the run ended without a byte to the plotter");
            break;
        }
        state.SetIterationTime(first);
        first_total += first;
        first_best = std::min(first_best, first);
        peak = std::max(peak, usage.ru_maxrss / 1024.0);
        ++runs;
    }
    if (runs > 0) {
        state.counters["first_byte_s"] = first_total / runs;
        state.counters["best_first_byte_s"] = first_best;
        state.counters["design_KB"] = static_cast<double>(fs::file_size(design)) / 1024;
        state.counters["peak_MB"] = peak;
        state.counters["goal_first_byte_s"] = 0.5;
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    fs::remove(design, ignored);
}
BENCHMARK(BM_DesignToFirstByte)
    ->Arg(2'861)
    ->UseManualTime()
    ->Iterations(vantrel::bench::iterations(5))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
