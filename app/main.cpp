// The composition root: the one place that wires every room together before the start-up runs.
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
#include "planning/raster_scripts.h"
#ifdef VANTREL_WITH_GUI
#include "gui/wx/gui_startup.h"
#endif

namespace {
using namespace vantrel;

class ProgramHooks final : public startup::StartupHooks {
public:
    std::shared_ptr<SettingsStore> settings_store() override {
        return std::make_shared<WxConfigStore>(WxConfigStore::default_file());
    }
    void register_kernel_classes(Kernel& kernel) override { elements::register_elemental(kernel); }
    // In the order the program offers them; the loaders' order is the order they are tried.
    void register_classes(Kernel& kernel) override {
        planning::register_raster_scripts(kernel);
        console::register_console(kernel);
        laser::register_laser_server(kernel);
        io::register_plt_loader(kernel);
        io::register_svg_loader(kernel);
        io::register_dxf_loader(kernel);
        io::register_svg_writer(kernel);
        kernel.register_device("halvorn", class_entry<plotter::HalvornDevice>("HalvornDevice"));
    }
#ifdef VANTREL_WITH_GUI
    bool start_gui(Kernel& kernel) override {
        gui::GuiOptions options;
        options.store = settings_store();
        return gui::start_gui(kernel, std::move(options), "vantrel");
    }
    void open_device_manager(Kernel& kernel) override { gui::run_device_manager(kernel); }
    void run_gui(Kernel& kernel, Device& device, const std::optional<std::string>& input) override {
        gui::run_gui(kernel, device, input);
    }
#endif
};
} // namespace

int main(int argc, char** argv) {
    startup::CommandLine line;
    try {
        line = startup::parse_command_line(argc, argv);
    } catch (const startup::CommandLineError& error) {
        return startup::report_usage_error(error);
    }
    if (line.help) {
        print_text(startup::help_text());
        return 0;
    }
    if (line.version) {
        print_line(startup::version_line());
        return 0;
    }
    std::vector<std::string> words(argv, argv + argc);
    auto kernel = Kernel::create();
    ProgramHooks hooks;
    startup::run_startup(kernel, line, hooks, words);
    // Every thread holds what it uses; main returns only once the last has ended.
    ThreadRegistry::instance().wait_all();
    return kernel->exit_status();
}
