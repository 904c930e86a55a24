#include "devices/laser/lhystudios_device.h"

#include "devices/laser/egv_loader.h"
#include "devices/laser/lhymicro_interpreter.h"
#include "kernel/registry.h"

#include <any>
#include <fmt/format.h>

namespace vantrel::laser {

LhystudiosDevice::LhystudiosDevice(Device& opener, const OpenArgs& args)
    : LhystudiosDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                       args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)) {}

LhystudiosDevice::LhystudiosDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config,
                                   LhystudioOptions controller_options)
    : Device(root, uid, std::move(config))
    , controller_options_(std::move(controller_options)) {
    set_device_name("halvorn");
    set_device_location("USB");
    attributes().set("current_x", Value(0));
    attributes().set("current_y", Value(0));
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
    for (const char* key : {"usb_index", "usb_bus", "usb_address", "usb_serial", "usb_version"})
        setting<std::int64_t>(key, -1);
    for (const char* key : {"mock", "quit", "autohome", "rotary"})
        setting<bool>(key, false);
    for (const char* key : {"autolock", "autobeep", "autostart"})
        setting<bool>(key, true);
    setting<std::int64_t>("packet_count", 0);
    setting<std::int64_t>("rejected_count", 0);
    setting("board", "M2");
    setting<double>("scale_x", 1.0);
    setting<double>("scale_y", 1.0);
    const auto width = setting<std::int64_t>("bed_width", 310);
    const auto height = setting<std::int64_t>("bed_height", 210);
    signal("bed_size", {Value(width.get()), Value(height.get())});

    ClassEntry controller;
    controller.class_name = LhystudioController::registry_name;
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
