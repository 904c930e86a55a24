#include "gui/wx/frame/gui_startup.h"

#include "gui/web_page.h"
#include "gui/window_names.h"
#include "gui/wx/app.h"
#include "gui/wx/frame/main_frame.h"
#include "gui/wx/windows/window_factories.h"
#include "gui/wx/wx_prompts.h"
#include "kernel/base/output.h"
#include "kernel/registry.h"

#include <fmt/format.h>
#include <vector>

namespace vantrel::gui {
namespace {

// Ends the main loop's world in order: the kernel stops and its threads have ended before the
// toolkit goes, since their messages are translated through it.
void end_after_loop(Kernel& kernel) {
    kernel.set_run_later([](std::function<void()>) {});
    kernel.set_translation({});
    kernel.stop();
    kernel.wait_for_scheduler();
    end_application();
}

} // namespace

void register_gui(Kernel& kernel, GuiOptions options) {
    ClassEntry entry;
    entry.class_name = "wxVantrel";
    entry.factory = [options](Device&, const OpenArgs&) -> std::shared_ptr<Object> {
        return std::make_shared<GuiModule>(options);
    };
    entry.sub_register = [](Device& device) {
        register_main_frame(device);
        register_windows(device);
    };
    kernel.register_module(GuiModule::registry_name, std::move(entry));
}

bool start_gui(Kernel& kernel, GuiOptions options, const std::string& program_name,
               const std::optional<std::string>& input) {
    static std::string name = program_name;
    static char* argv[] = {name.data(), nullptr};
    const ToolkitWithoutGl without_gl;
    // The read takes its settings from the store, which the module would attach only once the
    // toolkit is up.
    std::shared_ptr<MainFrameModule::EarlyRead> early;
    if (input) {
        if (options.store)
            kernel.set_config(options.store);
        early = MainFrameModule::begin_read(kernel, *input);
    }
    if (!start_application(1, argv)) {
        early.reset();
        print_error_line("Cannot open the display for the GUI; running without it (use -z to "
                         "say so).");
        return false;
    }
    if (!options.prompts)
        options.prompts = std::make_shared<WxPrompts>();
    register_gui(kernel, std::move(options));
    if (auto module =
            std::dynamic_pointer_cast<GuiModule>(kernel.open("module", GuiModule::registry_name)))
        module->keep_early_read(std::move(early));
    return true;
}

void run_gui(Kernel& kernel, Device& device, const std::optional<std::string>& input) {
    // The maker's pictures, opened with no parent just before the main window; with no web
    // address set there is nothing to show, and no window.
    declare_maker_settings(kernel);
    if (!maker_setting(kernel, WEB_URL_SETTING).empty())
        device.open("window", window_names::Advert);
    // A run asked to end once its jobs are done (-a, -H, a batch's plan fulfill) may shut its
    // device down while the file loads, taking the element store with it.
    const auto quit = device.get_attr("quit");
    const bool quits = quit && quit->truthy();
    // The file is read while the window is built: a large design is then on the screen the
    // sooner by the time the frame takes to open.
    auto module = gui_module(device);
    auto early = std::static_pointer_cast<MainFrameModule::EarlyRead>(
        module ? module->take_early_read() : nullptr);
    if (quits)
        early.reset();
    else if (input && !early)
        early = MainFrameModule::begin_read(device, *input);
    auto frame = std::dynamic_pointer_cast<MainFrameModule>(
        device.open("window", MainFrameModule::registry_name));
    if (frame && input && quits)
        print_line(fmt::format("{} was not loaded: the run ends once its jobs are done.", *input));
    else if (frame && input)
        frame->load(*input, std::move(early));
    early.reset();
    frame.reset();
    run_main_loop();
    end_after_loop(kernel);
}

void run_device_manager(Kernel& kernel) {
    kernel.open("window", window_names::DeviceManager);
    run_main_loop();
    end_after_loop(kernel);
}

} // namespace vantrel::gui
