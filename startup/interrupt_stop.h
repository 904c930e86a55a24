#pragma once
// Ctrl+C (SIGINT) on a headless run stops it as the window's close does once the user agreed:
// Kernel::stop_run, so a job being cut ends on a whole instruction with the knife up, and the
// run says how much of it was not sent and exits non-zero. A second Ctrl+C ends the program at
// once, as it would without this.
#include "kernel/kernel.h"

namespace vantrel::startup {

// Installs the handler and the kernel's job that acts on it (the handler itself only notes
// the signal). Once per run.
void stop_run_on_interrupt(Kernel& kernel);

} // namespace vantrel::startup
