#pragma once
// The start-up sequence: create the kernel, register the program's classes, boot, choose the
// device the options act on, apply the options in their fixed order, then hand over to the GUI
// or leave the program to its scheduler threads. Everything that needs a room above the kernel
// that the start-up cannot name (the GUI, the settings file) reaches it through StartupHooks,
// which the composition root fills.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/spool_job.h"
#include "startup/command_line.h"

namespace vantrel::startup {

class StartupHooks {
public:
    virtual ~StartupHooks() = default;

    // The persistent settings store, attached in headless runs too so that a device set up in
    // the GUI plots the same way from the command line. Null keeps settings in memory.
    virtual std::shared_ptr<SettingsStore> settings_store() { return nullptr; }
    // Classes the kernel needs before the rest: the element store ("Elemental").
    virtual void register_kernel_classes(Kernel& kernel) {}
    // Every class the program offers, in registration order (scripts, console, server,
    // loaders, saver, device type).
    virtual void register_classes(Kernel& kernel) {}

    // With the GUI: registers and opens the GUI module, which attaches run_later, the
    // translation and the store. `input`, the file of the command line, may begin to be read
    // here already, while the toolkit starts. False when the program has no GUI.
    virtual bool start_gui(Kernel& kernel, const std::optional<std::string>& input) {
        return false;
    }
    // With the GUI, when no device could be booted.
    virtual void open_device_manager(Kernel& kernel) {}
    // With the GUI: opens the main windows on the device, loads the input file and runs the
    // main loop until it returns.
    virtual void run_gui(Kernel& kernel, Device& device, const std::optional<std::string>& input) {}
};

// The job --origin spools: back to 0,0 once everything before it has finished.
SpoolJobPtr origin_job();

// Runs the sequence for a parsed command line (not --help or --version, which main answers).
// `words` is the program name and its arguments, for messages that quote the command line.
// Returns when the sequence has ended; the program still ends only once every thread has.
void run_startup(std::shared_ptr<Kernel> kernel, CommandLine& line, StartupHooks& hooks,
                 const std::vector<std::string>& words);

// `-s key=value`: the value is read as the type the attribute holds now (booleans: "False",
// "false", "0" and "" are false). An attribute of another type, none of that name, or a value
// that does not read as its type (said on standard error) leaves the device as it was; false
// then.
bool apply_device_setting(Device& device, const SettingAssignment& assignment);

// Writes one console line (a newline is added) to the device's console.
void write_console_line(Device& device, std::string_view line);

} // namespace vantrel::startup
