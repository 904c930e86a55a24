#pragma once
// The program's crash handler while the GUI is loaded: every exception that escapes a
// scheduled job, a device thread or a GUI event handler is printed, logged in the working
// folder and shown in a dialog on the GUI thread. std::terminate is routed through it too.
#include "gui/prompts.h"

#include <functional>
#include <memory>
#include <string>

namespace vantrel::gui {

struct CrashHandlerSettings {
    // The report page named in the log; a setting of the program.
    std::function<std::string()> report_url;
    // Hands the dialog to the GUI thread (the kernel's run_later); empty: no dialog.
    std::function<void(std::function<void()>)> run_later;
    std::shared_ptr<Prompts> prompts;
};

// Installs the handler process-wide; called again, it replaces the settings.
void install_crash_handler(CrashHandlerSettings settings);
// Back to printing only (the GUI is gone).
void remove_crash_handler();

} // namespace vantrel::gui
