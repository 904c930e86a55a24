#include "startup/interrupt_stop.h"

#include <atomic>
#include <csignal>
#include <signal.h>

namespace vantrel::startup {
namespace {

// Lock-free, so the handler may touch them; the kernel's thread reads and sets them too.
std::atomic<bool> interrupted{false};
// Set once the run is being stopped: a Ctrl+C after that ends the program at once. Signals
// that come before (one press delivered twice, to the process and to its group) are one.
std::atomic<bool> stopping{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void note_interrupt(int signal_number) {
    if (stopping) {
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
        return;
    }
    interrupted = true;
}

// The scheduler looks at the note this often (seconds).
constexpr double look_interval = 0.05;

} // namespace

void stop_run_on_interrupt(Kernel& kernel) {
    // A run started with Ctrl+C ignored (a background job of a script) keeps ignoring it.
    struct sigaction before {};
    if (sigaction(SIGINT, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART a console blocked on its input is woken and stops reading.
    action.sa_flags = 0;
    if (sigaction(SIGINT, &action, nullptr) != 0)
        return;
    kernel.add_job(
        [&kernel] {
            if (!interrupted || stopping)
                return;
            stopping = true;
            kernel.stop_run("stopped by Ctrl+C");
        },
        look_interval);
}

} // namespace vantrel::startup
