#pragma once
// One way to hand a line to a device's console: the start-up, the interpreter, the GUI and its
// windows all write console lines through here.
#include <string_view>

namespace vantrel {

class Device;

// Writes `line` and its newline to the device's "Console" module (opened if need be). False,
// writing nothing, when no console is registered or it takes no lines.
bool console_line(Device& device, std::string_view line);

} // namespace vantrel
