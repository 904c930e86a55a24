#pragma once
// Minimal console and device type for a program built without its real ones, so the start-up
// runs from end to end: the console echoes each line, stops its device on "shutdown" and
// answers everything else as unrecognised; the device spools into an interpreter whose pipe
// discards what it is given.
#include <mutex>
#include <string>

#include "kernel/device.h"
#include "kernel/module.h"
#include "kernel/pipe.h"

namespace vantrel::startup {

class StandInConsole : public Module, public Pipe {
public:
    StandInConsole();
    void write(std::span<const std::uint8_t> bytes) override;
    using Pipe::write;
    std::string repr() const override { return "Console()"; }

private:
    void run_line(const std::string& line);
    std::mutex mutex_;
    std::string buffer_;
};

class StandInPlotter : public Device {
public:
    StandInPlotter(Device& opener, const OpenArgs& args);
    static void sub_register(Device& kernel);
    void initialize_device(Device& root, Channel& channel) override;
    std::string repr() const override;
};

// Registers the stand-ins under the names the real classes use ("Console", "halvorn").
void register_stand_in_console(Device& kernel);
void register_stand_in_plotter(Device& kernel);

} // namespace vantrel::startup
