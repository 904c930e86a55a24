#pragma once
// The GRBL device type: its interpreter writes G-code for the device-neutral commands, so far
// to the program's standard output. Registering the type also registers its interpreter and
// the GRBL emulator, which any device can then open behind the socket server.
#include "devices/laser/laser_settings.h"
#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/pipe.h"
#include "platform/geom/scene_units.h"

#include <memory>
#include <mutex>
#include <string>

namespace vantrel::laser {

// Writes every text it is given as a line of the program's standard output; writes from
// several devices never interleave within a line.
class StdoutPipe : public Pipe {
public:
    using Pipe::write;
    void write(std::span<const std::uint8_t> bytes) override;
};

class GrblInterpreter : public Interpreter {
public:
    static constexpr const char* registry_name = "GRBLInterpreter";

    GrblInterpreter(Device& opener, const OpenArgs& args);
    void initialize(Channel& channel) override;
    std::string repr() const override { return "GRBLInterpreter()"; }

    void move(double x, double y) override;
    void ensure_program_mode() override;
    void ensure_finished_mode() override;
    void set_power(double value = 1000.0) override;
    void set_speed(double value) override;

    void g20() { scale_ = geom::SCENE_UNITS_PER_INCH; }
    void g21() { scale_ = geom::SCENE_UNITS_PER_MM; }

    // The feed written after F: inches (or mm) per minute from a speed in mm/s.
    double feed(double mm_per_s) const;

private:
    void out(const std::string& text);

    double scale_ = geom::SCENE_UNITS_PER_INCH; // scene units per output unit
    bool power_updated_ = true;
    bool speed_updated_ = true;
    std::string line_end_ = settings::line_end.fallback;
};

class GrblDevice : public Device {
public:
    GrblDevice(Device& opener, const OpenArgs& args);
    explicit GrblDevice(Device* root = nullptr, int uid = 1,
                        std::shared_ptr<SettingsStore> config = nullptr);

    std::string repr() const override;
    // Registers "GRBLInterpreter" and "GRBLEmulator".
    static void sub_register(Device& device);
    void initialize_device(Device& root, Channel& channel) override;
};

} // namespace vantrel::laser
