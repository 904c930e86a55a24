/*
 * Builds a kernel on the fake clock with the element store, SVG loader, console and spooler. It
 * then opens a "halvorn" device whose controller factory hands back the shared pipe, and keeps
 * handles to the device's console, interpreter and spooler. tick advances the clock before each
 * scheduler pass. The destructor closes the device, then waits for registered threads.
 */
#include "bench/headless_plotter.h"

#include "devices/plotter/halvorn_device.h"
#include "io/svg_format.h"
#include "kernel/thread_registry.h"

namespace vantrel::bench {

HeadlessPlotter::HeadlessPlotter() {
    kernel = Kernel::create();
    kernel->set_clock(clock);
    elements::register_elemental(*kernel);
    io::register_svg_loader(*kernel);
    console::register_console(*kernel);
    kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
    plotter::PlotterModules modules = plotter::standard_plotter_modules();
    // The factory copies the shared pointer, so every open of the controller returns this same
    // pipe.
    modules.controller.factory = [keep = pipe](Device&, const OpenArgs&) { return keep; };
    modules.interpreter.factory = [](Device& opener, const OpenArgs& args) {
        // The interpreter's string callback discards whatever it is given.
        return std::make_shared<plotter::PlotterInterpreter>(opener, args, [](std::string_view) {});
    };
    ClassEntry type = class_entry<plotter::HalvornDevice>("HalvornDevice");
    type.factory = [modules](Device& opener, const OpenArgs& args) {
        return std::make_shared<plotter::HalvornDevice>(opener, args, modules);
    };
    kernel->register_device("halvorn", type);
    OpenArgs args;
    args.keywords.set("uid", std::any(1));
    device = kernel->device_instance_open("halvorn", "1", std::move(args));
    console = device->using_as<console::Console>("module", "Console");
    store = kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
    interpreter = device->find_as<plotter::PlotterInterpreter>("module", "interpreter");
    spooler = spooler_of(*device);
}

HeadlessPlotter::~HeadlessPlotter() {
    kernel->device_instance_close("1");
    // Waits for registered threads only after the device is closed, before the members are
    // destroyed.
    ThreadRegistry::instance().wait_all();
}

void HeadlessPlotter::tick() {
    clock.advance(0.01);
    device->run_pass(clock.now());
}

void HeadlessPlotter::run_dry(long passes) {
    for (long pass = 0; pass < passes; ++pass) {
        tick();
        // Ends early once the spool is empty and the interpreter holds no job and no plot.
        // Otherwise it stops after `passes` ticks.
        if (spooler->empty() && !interpreter->has_current_job() && !interpreter->has_plot())
            break;
    }
}

} // namespace vantrel::bench
