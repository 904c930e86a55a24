#include "planning/job_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantrel::planning {

namespace {
// A coroutine's frame keeps its parameters but only a pointer to a lambda's captures: the
// commands go in as a parameter, so a stream outlives the step (and the window) it came from.
Generator<Command> each_of(std::vector<Command> commands) {
    for (const Command& c : commands)
        co_yield c;
}

JobStep fixed(std::string name, std::vector<Command> commands) {
    return {std::move(name), [commands = std::move(commands)] { return each_of(commands); }};
}
} // namespace

JobStep origin() {
    return fixed("origin", {Command(COMMAND_WAIT_FINISH), Command(COMMAND_MODE_RAPID),
                            Command(COMMAND_SET_ABSOLUTE), Command(COMMAND_MOVE, {0, 0})});
}

JobStep physicalhome() {
    return fixed("physicalhome", {Command(COMMAND_WAIT_FINISH), Command(COMMAND_HOME, {0, 0})});
}

JobStep offset(double x, double y) {
    const auto whole = [](double v) {
        // A position that is no number declares 0 rather than an undefined value.
        return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(std::trunc(v), -9e18, 9e18))
                                : std::int64_t{0};
    };
    return fixed("offset_value", {Command(COMMAND_WAIT_FINISH),
                                  Command(COMMAND_SET_POSITION, {-whole(x), -whole(y)})});
}

JobStep home() {
    return fixed("home", {Command(COMMAND_WAIT_FINISH), Command(COMMAND_HOME)});
}

JobStep wait() {
    return fixed("wait", {Command(COMMAND_WAIT_FINISH), Command(COMMAND_WAIT, {5.0})});
}

JobStep beep() {
    return fixed("beep", {Command(COMMAND_WAIT_FINISH), Command(COMMAND_BEEP)});
}

SpoolJobPtr spool_job(const JobStep& step) {
    return std::make_shared<FunctionJob>(step.name,
                                         [make = step.make] { return make_stream(make()); });
}

} // namespace vantrel::planning
