#pragma once
// The spoolable steps a job window places before and after the operations. Each yields
// device-neutral commands; offset(x, y) makes a step that declares the head's position.
#include "kernel/base/generator.h"
#include "kernel/commands.h"
#include "kernel/spool_job.h"

#include <functional>
#include <string>

namespace vantrel::planning {

struct JobStep {
    // What the job window shows: "origin", "physicalhome", "offset_value", "home", "wait",
    // "beep".
    std::string name;
    std::function<Generator<Command>()> make;
};

// Wait for the head, rapid mode, absolute coordinates, move to (0, 0).
JobStep origin();
// Wait for the head, then home to the physical end stops at (0, 0).
JobStep physicalhome();
// Wait for the head, then declare the position (-x, -y), each truncated toward zero.
JobStep offset(double x, double y);
// Wait for the head, then home.
JobStep home();
// Wait for the head, then pause 5 seconds.
JobStep wait();
// Wait for the head, then beep.
JobStep beep();

// The step as a job the spooler runs.
SpoolJobPtr spool_job(const JobStep& step);

} // namespace vantrel::planning
