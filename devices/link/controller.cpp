/*
 * Finds a device's controller or pulse-grouping flag by casting its interpreter. The controller is
 * the interpreter's pipe, while the flag belongs to the interpreter itself.
 */
#include "devices/link/controller.h"

#include "kernel/device.h"
#include "kernel/interpreter.h"

namespace vantrel::link {

std::shared_ptr<Controller> controller_of(const Device& device) {
    auto interpreter = interpreter_of(device);
    // A device without an interpreter and a pipe of another type both give null.
    return interpreter ? std::dynamic_pointer_cast<Controller>(interpreter->pipe()) : nullptr;
}

std::atomic<bool>* pulse_grouping_of(const Device& device) {
    auto* grouping = dynamic_cast<PulseGrouping*>(interpreter_of(device).get());
    return grouping ? &grouping->pulse_grouping() : nullptr;
}

} // namespace vantrel::link
