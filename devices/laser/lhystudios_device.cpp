/*
 * Builds the LHYMICRO-GL device. Its constructors name it and set its position to 0,0.
 * sub_register adds its interpreter and controller classes and the engrave-file loader to a
 * registry device. initialize_device declares the device's settings, announces the bed size, then
 * opens the controller, the interpreter and the spooler in that order. The controller must come
 * first because its Pipe is handed to the interpreter under the "pipe" keyword. Options given to
 * the constructor reach only the controller, through a factory that holds a copy of them.
 */
#include "devices/laser/lhystudios_device.h"

#include "devices/laser/egv_loader.h"
#include "devices/laser/laser_settings.h"
#include "devices/laser/lhymicro_interpreter.h"
#include "kernel/interpreter_settings.h"
#include "kernel/registry.h"

#include <any>
#include <fmt/format.h>

namespace vantrel::laser {

// Positional argument 0 names the root device and falls back to the opener; uid defaults to 1 and
// config to none.
LhystudiosDevice::LhystudiosDevice(Device& opener, const OpenArgs& args)
    : LhystudiosDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                       args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)) {}

LhystudiosDevice::LhystudiosDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config,
                                   LhystudioOptions controller_options)
    : Device(root, uid, std::move(config))
    , controller_options_(std::move(controller_options)) {
    set_device_name("halvorn");
    set_device_location("USB");
    // Position starts at 0,0 before any setting is declared.
    attributes().set(vantrel::settings::current_x.key, Value(0));
    attributes().set(vantrel::settings::current_y.key, Value(0));
}

std::string LhystudiosDevice::repr() const {
    return fmt::format("LhystudiosDevice(uid='{}')", uid());
}

void LhystudiosDevice::sub_register(Device& device) {
    device.register_module(LhymicroInterpreter::registry_name,
                           class_entry<LhymicroInterpreter>(LhymicroInterpreter::registry_name));
    device.register_module(LhystudioController::registry_name,
                           class_entry<LhystudioController>(LhystudioController::registry_name));
    register_egv_loader(device);
}

void LhystudiosDevice::initialize_device(Device&, Channel&) {
    namespace s = settings;
    for (const auto* choice :
         {&s::usb_index, &s::usb_bus, &s::usb_address, &s::usb_serial, &s::usb_version})
        choice->on(*this);
    for (const auto* flag : {&s::mock, &vantrel::settings::quit, &s::autohome, &s::rotary,
                             &s::autolock, &s::autobeep, &s::autostart})
        flag->on(*this);
    s::packet_count.on(*this);
    s::rejected_count.on(*this);
    s::board.on(*this);
    s::scale_x.on(*this);
    s::scale_y.on(*this);
    // Only the two bed settings' results are kept, so they can go out together as one bed_size
    // signal.
    const auto width = s::bed_width.on(*this);
    const auto height = s::bed_height.on(*this);
    signal("bed_size", {Value(width.get()), Value(height.get())});

    ClassEntry controller;
    controller.class_name = LhystudioController::registry_name;
    // A factory of its own rather than class_entry, so the controller is built with this device's
    // options; the lambda captures a copy, not a reference to the member.
    controller.factory = [options = controller_options_](Device&, const OpenArgs&) {
        return std::static_pointer_cast<Object>(std::make_shared<LhystudioController>(options));
    };
    auto pipe = std::dynamic_pointer_cast<Pipe>(open_class(
        "module", LhystudioController::registry_name, controller, {}, OpenOptions{"pipe", {}}));
    OpenArgs args;
    args.keywords.set("pipe", std::any(pipe));
    open_class("module", LhymicroInterpreter::registry_name,
               class_entry<LhymicroInterpreter>(LhymicroInterpreter::registry_name),
               std::move(args), OpenOptions{"interpreter", {}});
    open("module", "Spooler", {}, OpenOptions{"spooler", {}});
}

} // namespace vantrel::laser
