#include "gui/windows/device_access.h"

#include "devices/laser/lhymicro_interpreter.h"
#include "devices/laser/lhystudio_controller.h"
#include "devices/link/connection_states.h"
#include "devices/link/usb_backend.h"
#include "devices/plotter/plotter_controller.h"
#include "devices/plotter/plotter_interpreter.h"
#include "devices/plotter/plotter_settings.h"
#include "kernel/base/utf8.h"
#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/kernel.h"
#include "kernel/signaler.h"

namespace vantrel::gui {

namespace {

std::shared_ptr<Pipe> pipe_of(Device& device) {
    auto interpreter = interpreter_of(device);
    return interpreter ? interpreter->pipe() : nullptr;
}

// Calls `plotter` or `laser` with the device's controller, whichever kind it is.
template <class Plotter, class Laser>
void with_controller(Device& device, Plotter plotter, Laser laser) {
    auto pipe = pipe_of(device);
    if (auto* p = dynamic_cast<plotter::PlotterController*>(pipe.get()))
        plotter(*p);
    else if (auto* l = dynamic_cast<laser::LhystudioController*>(pipe.get()))
        laser(*l);
}

} // namespace

void DeviceControllerHost::start() {
    with_controller(
        device_, [](auto& c) { c.start(); }, [](auto& c) { c.start(); });
}

void DeviceControllerHost::pause() {
    with_controller(
        device_, [](auto& c) { c.pause(); }, [](auto& c) { c.pause(); });
}

void DeviceControllerHost::resume() {
    with_controller(
        device_, [](auto& c) { c.resume(); }, [](auto& c) { c.resume(); });
}

void DeviceControllerHost::reset() {
    // The laser board's controller has no separate reset: dropping its queue is its reset.
    with_controller(
        device_, [](auto& c) { c.reset(); }, [](auto& c) { c.abort_queue(); });
}

bool DeviceControllerHost::execute(std::string_view control) {
    try {
        device_.execute(control);
    } catch (const link::ConnectionRefused&) {
        return false;
    }
    return true;
}

std::optional<int> DeviceControllerHost::last_usb_state() const {
    auto hub = static_cast<Kernel&>(device_.device_root()).signaler();
    if (!hub)
        return std::nullopt;
    const std::string code = device_.is_root() ? std::string("pipe;usb_state")
                                               : std::to_string(device_.uid()) + ";pipe;usb_state";
    auto last = hub->last_signal(code);
    if (!last || last->empty() || !(*last)[0].is_int())
        return std::nullopt;
    return static_cast<int>((*last)[0].as_int());
}

std::string DeviceControllerHost::thread_state_text(int state) const {
    return device_.get_text_thread_state(state);
}

std::string DeviceControllerHost::connection_text(int code) const {
    const Device& device = device_;
    return link::get_name_for_status(
        code, [&device](std::string_view text) { return device.translate(text); });
}

std::string DeviceControllerHost::board_status_text(int code) const {
    return laser::get_code_string_from_code(code);
}

std::int64_t DeviceControllerHost::packet_count() const {
    return plotter::settings::packet_count.get(device_);
}

std::int64_t DeviceControllerHost::rejected_count() const {
    return plotter::settings::rejected_count.get(device_);
}

PendingText pending_text(Device& device, const std::string& no_buffer_text) {
    auto pipe = pipe_of(device);
    std::optional<std::string> pending = pipe ? pipe->pending_snapshot() : std::nullopt;
    PendingText shown;
    shown.text = pending ? valid_utf8(std::move(*pending)) : no_buffer_text;
    shown.characters = code_points(shown.text);
    return shown;
}

std::atomic<bool>* group_modulation_of(Device& device) {
    auto interpreter = interpreter_of(device);
    if (auto* p = dynamic_cast<plotter::PlotterInterpreter*>(interpreter.get()))
        return &p->group_modulation;
    if (auto* l = dynamic_cast<laser::LhymicroInterpreter*>(interpreter.get()))
        return &l->group_modulation;
    return nullptr;
}

} // namespace vantrel::gui
