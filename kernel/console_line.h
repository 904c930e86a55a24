#pragma once
// One way to hand a line to a device's console: the start-up, the interpreter, the GUI and its
// windows all write console lines through here.
#include <string_view>

namespace vantrel {

class Device;

// Writes `line` and its newline to the device's "Console" module (opened if need be). False,
// writing nothing, when no console is registered or it takes no lines.
bool console_line(Device& device, std::string_view line);

// What a console still has to run of the lines it was given: those it queued for its next
// tick on the device's scheduler thread, while they wait and while they run.
class PendingLines {
public:
    virtual ~PendingLines() = default;
    virtual bool lines_pending() const = 0;
};

// Whether the device's open console has such lines; false without one.
bool console_lines_pending(const Device& device);

} // namespace vantrel
