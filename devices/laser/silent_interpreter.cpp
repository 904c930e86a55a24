/*
 * Sets the silent interpreter's fixed starting state and, once it is attached to a device,
 * declares the shared laser axis and homing settings on that device.
 */
#include "devices/laser/silent_interpreter.h"

#include "devices/laser/laser_settings.h"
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
    // With no device attached the settings are not declared; the base initialize runs either way.
    if (auto* dev = device()) {
        for (const auto* axis : {&settings::swap_xy, &settings::flip_x, &settings::flip_y,
                                 &settings::home_right, &settings::home_bottom})
            axis->on(*dev);
        settings::home_adjust_x.on(*dev);
        settings::home_adjust_y.on(*dev);
    }
}

} // namespace vantrel::laser
