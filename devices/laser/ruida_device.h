#pragma once
// The Ruida device type: a placeholder that opens nothing, so registering it is what makes
// the Ruida emulator and the RD file loader available. Its interpreter keeps the values it is
// given and writes nothing.
#include "devices/laser/silent_interpreter.h"
#include "kernel/device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantrel::laser {

class RuidaInterpreter : public SilentInterpreter {
public:
    static constexpr const char* registry_name = "RuidaInterpreter";

    RuidaInterpreter(Device& opener, const OpenArgs& args)
        : SilentInterpreter(opener, args, 30.0) {}
    std::string repr() const override { return "RuidaInterpreter()"; }

    void laser_disable() override {}
    void laser_enable() override {}
    void cut(double, double) override {}
    void ensure_rapid_mode() override {}
    void ensure_program_mode() override {}
    void ensure_finished_mode() override {}
    void plot_path(const ObjectPtr&) override {}
    void plot_raster(const ObjectPtr&) override {}

    // The data port's scramble with the first key.
    static std::uint8_t swizzle(std::uint8_t byte);
    static std::uint8_t unswizzle(std::uint8_t byte);
};

class RuidaDevice : public Device {
public:
    RuidaDevice(Device& opener, const OpenArgs& args);
    explicit RuidaDevice(Device* root = nullptr, int uid = 1,
                         std::shared_ptr<SettingsStore> config = nullptr);
    std::string repr() const override;
    // Registers "RuidaInterpreter", the loader "RDLoader" and "RuidaEmulator".
    static void sub_register(Device& device);
    void initialize_device(Device&, Channel&) override {}
    bool hold_condition() const { return false; }
};

} // namespace vantrel::laser
