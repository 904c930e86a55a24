// The floor under every headless job: `vantrel -z -b` of a batch holding only `shutdown`, run
// as a user runs it (its own HOME, so the settings file is made anew each time), timed from the
// spawn to its end, with its peak memory (the child's maximum resident set) and the number of
// shared libraries the loader maps for it. Goals: at most 0.25 s and 60 MB.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    double seconds = 0;
    double peak_mb = 0;
    bool ok = false;
};

// Runs the program with its output to a file; extra_env is added to the environment.
Run run_program(const std::vector<std::string>& args, const fs::path& home,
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
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.peak_mb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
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
BENCHMARK(BM_EmptyHeadlessRun)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
