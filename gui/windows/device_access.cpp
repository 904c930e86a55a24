/*
 * Implements the controller window's host over a device by finding its controller through
 * link::controller_of and forwarding each action to it, reporting false when there is none. Texts
 * and counts come from the device, its kernel's signaler and the link settings, and pending_text
 * snapshots the controller's queue as showable UTF-8 text.
 */
#include "gui/windows/device_access.h"

#include "devices/link/board_codes.h"
#include "devices/link/connection_states.h"
#include "devices/link/controller.h"
#include "devices/link/usb_backend.h"
#include "kernel/base/utf8.h"
#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/kernel.h"
#include "kernel/signaler.h"

namespace vantrel::gui {

namespace {

// Runs `operation` on the device's controller; false when it has none.
template <class Operation> bool with_controller(Device& device, Operation operation) {
    auto controller = link::controller_of(device);
    if (!controller)
        return false;
    operation(*controller);
    return true;
}

} // namespace

bool DeviceControllerHost::start() {
    return with_controller(device_, [](link::Controller& c) { c.start(); });
}

bool DeviceControllerHost::pause() {
    return with_controller(device_, [](link::Controller& c) { c.pause(); });
}

bool DeviceControllerHost::resume() {
    return with_controller(device_, [](link::Controller& c) { c.resume(); });
}

bool DeviceControllerHost::reset() {
    return with_controller(device_, [](link::Controller& c) { c.reset(); });
}

bool DeviceControllerHost::has_controller() const {
    return link::controller_of(device_) != nullptr;
}

// A refused connection becomes false so the presenter can warn; any other exception propagates to
// the caller.
bool DeviceControllerHost::execute(std::string_view control) {
    try {
        device_.execute(control);
    } catch (const link::ConnectionRefused&) {
        return false;
    }
    return true;
}

std::optional<int> DeviceControllerHost::last_usb_state() const {
    // Treats the device root as the Kernel; without a signaler there is no last state to report.
    auto hub = static_cast<Kernel&>(device_.device_root()).signaler();
    if (!hub)
        return std::nullopt;
    // The root device listens on "pipe;usb_state"; any other is prefixed by its uid, so uid 3
    // reads "3;pipe;usb_state".
    const std::string code = device_.is_root() ? std::string("pipe;usb_state")
                                               : std::to_string(device_.uid()) + ";pipe;usb_state";
    auto last = hub->last_signal(code);
    // Only the first value counts, and only when it is an integer; a missing, empty or non-integer
    // signal reads as no state.
    if (!last || last->empty() || !(*last)[0].is_int())
        return std::nullopt;
    return static_cast<int>((*last)[0].as_int());
}

std::string DeviceControllerHost::thread_state_text(int state) const {
    return device_.get_text_thread_state(state);
}

std::string DeviceControllerHost::connection_text(int code) const {
    // Bound to a const reference so the translating lambda captures the device and not the host.
    const Device& device = device_;
    return link::get_name_for_status(
        code, [&device](std::string_view text) { return device.translate(text); });
}

std::string DeviceControllerHost::board_status_text(int code) const {
    return link::get_code_string_from_code(code);
}

std::int64_t DeviceControllerHost::packet_count() const {
    return link::settings::packet_count.get(device_);
}

std::int64_t DeviceControllerHost::rejected_count() const {
    return link::settings::rejected_count.get(device_);
}

PendingText pending_text(Device& device, const std::string& no_buffer_text) {
    auto controller = link::controller_of(device);
    // Both a missing controller and an absent snapshot fall back to no_buffer_text.
    std::optional<std::string> pending = controller ? controller->pending_snapshot() : std::nullopt;
    PendingText shown;
    shown.text = pending ? valid_utf8(std::move(*pending)) : no_buffer_text;
    // Counts code points, not bytes, after valid_utf8 has made the text showable.
    shown.characters = code_points(shown.text);
    return shown;
}

std::atomic<bool>* group_modulation_of(Device& device) {
    return link::pulse_grouping_of(device);
}

} // namespace vantrel::gui
