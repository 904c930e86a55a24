/*
 * Implements the GRBL device. GrblInterpreter turns the interpreter's moves, mode changes, power
 * and speed into G-code lines written to its pipe, and GrblDevice opens a spooler and that
 * interpreter with a pipe to standard output. Power and speed go out only on the first move after
 * they change.
 */
#include "devices/laser/grbl_device.h"

#include "devices/laser/grbl_emulator.h"
#include "devices/laser/laser_settings.h"
#include "kernel/base/output.h"
#include "kernel/interpreter_settings.h"
#include "kernel/registry.h"

#include <any>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::laser {

void StdoutPipe::write(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Text that already ends in a newline goes to print_text as it is; any other text goes to
    // print_line.
    if (text.ends_with('\n'))
        print_text(text);
    else
        print_line(text);
}

GrblInterpreter::GrblInterpreter(Device& opener, const OpenArgs& args)
    : Interpreter(opener, args) {
    // This is the starting speed; speed_updated_ starts true, so the first move writes its feed.
    speed = 20.0;
}

void GrblInterpreter::initialize(Channel& channel) {
    Interpreter::initialize(channel);
    // Without a device, the line end stays at the setting's fallback.
    if (auto* dev = device())
        line_end_ = settings::line_end.on(*dev).get();
}

void GrblInterpreter::out(const std::string& text) {
    // With no pipe, the text is dropped.
    if (pipe())
        pipe()->write(text);
}

// Inches per minute for inch output, mm per minute for mm output; the fraction is kept, since
// a slow speed would otherwise round to F0, which a controller refuses for G1.
double GrblInterpreter::feed(double mm_per_s) const {
    // In inch mode mm_per_unit is 25.4, so 10 mm/s gives 600 / 25.4 ≈ 23.62; in mm mode it is 1,
    // which gives 600.
    double mm_per_unit = scale_ / geom::SCENE_UNITS_PER_MM;
    return mm_per_s * 60.0 / mm_per_unit;
}

void GrblInterpreter::move(double x, double y) {
    // Moves while a program runs are feeds (G1) and all others rapids (G0); scene-unit coordinates
    // are divided by scale_ into inches or mm.
    std::string line = mode.load() == INTERPRETER_STATE_PROGRAM ? "G1" : "G0";
    line += fmt::format(" X{:f} Y{:f}", x / scale_, y / scale_);
    // S and F ride on the first move after a change, then their flags are cleared.
    if (power_updated_) {
        line += fmt::format(" S{:f}", power.load());
        power_updated_ = false;
    }
    if (speed_updated_) {
        line += fmt::format(" F{:f}", feed(speed.load()));
        speed_updated_ = false;
    }
    out(line + line_end_);
    Interpreter::move(x, y);
}

void GrblInterpreter::ensure_program_mode() {
    // M3 is written before the base class changes mode, just as M5 is for the finished mode.
    out("M3" + line_end_);
    Interpreter::ensure_program_mode();
}

void GrblInterpreter::ensure_finished_mode() {
    out("M5" + line_end_);
    Interpreter::ensure_finished_mode();
}

void GrblInterpreter::set_power(double value) {
    Interpreter::set_power(value);
    power_updated_ = true;
}

void GrblInterpreter::set_speed(double value) {
    Interpreter::set_speed(value);
    speed_updated_ = true;
}

// The first positional argument, if given, is the root; otherwise the opener is.
GrblDevice::GrblDevice(Device& opener, const OpenArgs& args)
    : GrblDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                 args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)) {}

GrblDevice::GrblDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config)
    : Device(root, uid, std::move(config)) {
    set_device_name("GRBL");
    set_device_location("Print");
    attributes().set(vantrel::settings::current_x.key, Value(0));
    attributes().set(vantrel::settings::current_y.key, Value(0));
}

std::string GrblDevice::repr() const { return fmt::format("GrblDevice(uid='{}')", uid()); }

void GrblDevice::sub_register(Device& device) {
    device.register_module(GrblInterpreter::registry_name,
                           class_entry<GrblInterpreter>(GrblInterpreter::registry_name));
    register_grbl_emulator(device);
}

void GrblDevice::initialize_device(Device&, Channel&) {
    // The spooler is opened first, then the interpreter, with a StdoutPipe under the "pipe"
    // keyword.
    open("module", "Spooler", {}, OpenOptions{"spooler", {}});
    OpenArgs args;
    args.keywords.set("pipe", std::any(std::shared_ptr<Pipe>(std::make_shared<StdoutPipe>())));
    open("module", GrblInterpreter::registry_name, std::move(args),
         OpenOptions{"interpreter", {}});
}

} // namespace vantrel::laser
