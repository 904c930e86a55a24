/*
 * Writes one line to a device's Console module, and reports whether that console still has queued
 * lines.
 */
#include "kernel/console_line.h"

#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "kernel/pipe.h"

#include <string>

namespace vantrel {

bool console_line(Device& device, std::string_view line) {
    std::shared_ptr<Pipe> console;
    try {
        // use() may open the module; when nothing is registered, its LookupError becomes false.
        console = std::dynamic_pointer_cast<Pipe>(device.use("module", "Console"));
    } catch (const LookupError&) {
        return false;
    }
    if (!console)
        return false;
    std::string text(line);
    text += '\n';
    console->write(text);
    return true;
}

// Uses find_as, so it never opens a console.
bool console_lines_pending(const Device& device) {
    auto console = device.find_as<PendingLines>("module", "Console");
    return console && console->lines_pending();
}

} // namespace vantrel
