// Commands that spool the design: plan start, plan fulfill and plan default.
#include "console/console.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/laser_operation.h"
#include "kernel/spooler.h"

#include <vector>

namespace vantrel::console {
namespace {

void plan_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("plan <start|fulfill|default>");
    const std::string word = ascii_lower(args[0]);
    if (word == "default") {
        if (!ctx.elements)
            return ctx.out("There is no element store.");
        ctx.elements->load_default();
        return;
    }
    if (word != "start" && word != "fulfill")
        return ctx.out("Command Unrecognized.");
    if (!ctx.spooler)
        return ctx.out("Device has no spooler.");
    if (!ctx.elements)
        return ctx.out("There is no element store.");
    std::vector<SpoolJobPtr> batch;
    for (const auto& operation : ctx.elements->ops())
        batch.push_back(elements::spool_job(operation));
    ctx.spooler->jobs(std::move(batch));
    if (word == "fulfill") {
        // The device ends the program once this spool has run dry.
        ctx.active->setting(ValueType::Bool, "quit", Value(false));
        ctx.active->set_attr("quit", Value(true));
    }
}

} // namespace

void register_job_commands(CommandTable& table) {
    table.add("plan", plan_command);
}

} // namespace vantrel::console
