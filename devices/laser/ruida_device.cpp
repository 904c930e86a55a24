/*
 * Implements the Ruida device type and its silent interpreter: the interpreter's byte scramble
 * uses the first key, and the device starts with a fixed name, a UDP location and a head position
 * of zero. Registering the type adds the interpreter, the RD loader and the emulator to the given
 * device.
 */
#include "devices/laser/ruida_device.h"

#include "devices/laser/ruida_codec.h"
#include "devices/laser/ruida_emulator.h"
#include "devices/laser/ruida_loader.h"
#include "kernel/interpreter_settings.h"
#include "kernel/registry.h"

#include <fmt/format.h>

namespace vantrel::laser {

std::uint8_t RuidaInterpreter::swizzle(std::uint8_t byte) {
    return ruida::swizzle_byte(byte, ruida::first_key);
}

std::uint8_t RuidaInterpreter::unswizzle(std::uint8_t byte) {
    return ruida::unswizzle_byte(byte, ruida::first_key);
}

RuidaDevice::RuidaDevice(Device& opener, const OpenArgs& args)
    : RuidaDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                  args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)) {}

RuidaDevice::RuidaDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config)
    : Device(root, uid, std::move(config)) {
    set_device_name("Ruida-STUB");
    set_device_location("UDP");
    attributes().set(vantrel::settings::current_x.key, Value(0));
    attributes().set(vantrel::settings::current_y.key, Value(0));
}

std::string RuidaDevice::repr() const { return fmt::format("RuidaDevice(uid='{}')", uid()); }

void RuidaDevice::sub_register(Device& device) {
    device.register_module(RuidaInterpreter::registry_name,
                           class_entry<RuidaInterpreter>(RuidaInterpreter::registry_name));
    register_rd_loader(device);
    register_ruida_emulator(device);
}

} // namespace vantrel::laser
