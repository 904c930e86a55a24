// Commands for devices, the registry, settings, bindings and files.
#include "console/console.h"
#include "kernel/device.h"

namespace vantrel::console {
namespace {

void shutdown(CommandContext& ctx, Arguments) {
    ctx.active->stop();
}

} // namespace

void register_device_commands(CommandTable& table) {
    table.add("shutdown", shutdown);
}

} // namespace vantrel::console
