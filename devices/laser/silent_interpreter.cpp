#include "devices/laser/silent_interpreter.h"

#include "kernel/device.h"

namespace vantrel::laser {

SilentInterpreter::SilentInterpreter(Device& opener, const OpenArgs& args, double speed)
    : Interpreter(opener, args) {
    is_relative = true;
    laser = false;
    this->speed = speed;
    power = 1000.0;
}

void SilentInterpreter::initialize(Channel& channel) {
    Interpreter::initialize(channel);
    if (auto* dev = device()) {
        for (const char* key : {"swap_xy", "flip_x", "flip_y", "home_right", "home_bottom"})
            dev->setting(ValueType::Bool, key, Value(false));
        for (const char* key : {"home_adjust_x", "home_adjust_y"})
            dev->setting(ValueType::Int, key, Value(0));
    }
}

} // namespace vantrel::laser
