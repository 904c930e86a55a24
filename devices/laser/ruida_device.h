#pragma once
// The Ruida device type: a placeholder that opens nothing, so registering it is what makes
// the Ruida emulator and the RD file loader available. Its interpreter keeps the values it is
// given and writes nothing.
#include "kernel/device.h"
#include "kernel/interpreter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantrel::laser {

class RuidaInterpreter : public Interpreter {
public:
    static constexpr const char* registry_name = "RuidaInterpreter";

    RuidaInterpreter(Device& opener, const OpenArgs& args);
    void initialize(Channel& channel) override;
    std::string repr() const override { return "RuidaInterpreter()"; }

    void set_speed(double value) override { speed = value; }
    void set_power(double value = 1000.0) override { power = value; }
    void set_step(std::optional<std::int64_t> value) override { step = value.value_or(0); }
    void laser_on() override {}
    void laser_off() override {}
    void laser_disable() override {}
    void laser_enable() override {}
    void move(double, double) override {}
    void cut(double, double) override {}
    void home(std::span<const Value>) override {}
    void lock_rail() override {}
    void unlock_rail() override {}
    void ensure_rapid_mode() override {}
    void ensure_program_mode() override {}
    void ensure_finished_mode() override {}
    void plot_path(const ObjectPtr&) override {}
    void plot_raster(const ObjectPtr&) override {}

    // The data port's scramble with the first key.
    static std::uint8_t swizzle(std::uint8_t byte);
    static std::uint8_t unswizzle(std::uint8_t byte);

    std::int64_t step = 2;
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
