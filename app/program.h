#pragma once
// The composition root: the one place that wires every room together before the start-up runs.
// The program and its test builds share it; a test build adds classes in register_classes.
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "devices/laser/laser_server.h"
#include "io/dxf_loader.h"
#include "io/plt_loader.h"
#include "io/svg_format.h"
#include "devices/plotter/halvorn_device.h"
#include "kernel/base/output.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"
#include "startup/command_line.h"
#include "startup/startup.h"
#include "kernel/store_wx/wx_config_store.h"
#include "kernel/thread_registry.h"
#include "gui/render/laser_render.h"
#include "planning/operation_preprocessor.h"
#include "planning/raster_scripts.h"
#ifdef VANTREL_WITH_GUI
#include "gui/wx/camera/camera_windows.h"
#include "gui/wx/frame/gui_startup.h"
#include "gui/wx/raster/raster_windows.h"
#endif

namespace vantrel {

class ProgramHooks : public startup::StartupHooks {
public:
    std::shared_ptr<SettingsStore> settings_store() override {
        return std::make_shared<WxConfigStore>(WxConfigStore::default_file());
    }
    void register_kernel_classes(Kernel& kernel) override { elements::register_elemental(kernel); }
    // In the order the program offers them; the loaders' order is the order they are tried.
    void register_classes(Kernel& kernel) override {
        planning::register_raster_scripts(kernel);
        planning::set_default_rasterizer(gui::rasterize_operation);
        console::register_console(kernel);
        laser::register_laser_server(kernel);
        io::register_plt_loader(kernel);
        io::register_svg_loader(kernel);
        io::register_dxf_loader(kernel);
        io::register_svg_writer(kernel);
        kernel.register_device("halvorn", class_entry<plotter::HalvornDevice>("HalvornDevice"));
    }
#ifdef VANTREL_WITH_GUI
    bool start_gui(Kernel& kernel, const std::optional<std::string>& input) override {
        gui::GuiOptions options;
        options.store = settings_store();
        if (!gui::start_gui(kernel, std::move(options), "vantrel", input))
            return false;
        gui::register_raster_windows(kernel);
        gui::register_camera_windows(kernel);
        return true;
    }
    void open_device_manager(Kernel& kernel) override { gui::run_device_manager(kernel); }
    void run_gui(Kernel& kernel, Device& device, const std::optional<std::string>& input) override {
        gui::run_gui(kernel, device, input);
    }
#endif
};

// Parses the command line and runs the start-up with the hooks; the program's exit status.
int run_program(int argc, char** argv, ProgramHooks& hooks);

} // namespace vantrel
