/*
 * Keeps the crash settings in a mutex-guarded global and builds a fresh CrashHandler from a copy
 * of them for each escaped exception, so a later install or remove takes effect from the next
 * exception on. The dialog hook is set only when both run_later and prompts are given, and it
 * posts the message to run_later instead of showing it on the crashing thread. The terminate hook
 * builds a handler with only the print and version hooks, then aborts.
 */
#include "gui/wx/crash_handler.h"

#include "gui/crash_log.h"
#include "gui/wx/text.h"
#include "kernel/base/exception_hook.h"
#include "kernel/base/output.h"
#include "startup/command_line.h"

#include <cstdlib>
#include <exception>
#include <mutex>

namespace vantrel::gui {
namespace {

std::mutex settings_mutex;
CrashHandlerSettings current;

CrashHandler make_handler() {
    CrashHandlerSettings settings;
    {
        std::lock_guard lock(settings_mutex);
        // Copied under the lock so the handler works on a snapshot while another thread reinstalls
        // or clears the settings.
        settings = current;
    }
    CrashHandler::Hooks hooks;
    hooks.print = [](std::string_view text) { print_line(text); };
    hooks.report_url = settings.report_url;
    hooks.translate = [](std::string_view text) { return tr_utf8(text); };
    hooks.version = std::string(startup::program_version);
    if (settings.run_later && settings.prompts) {
        hooks.show_dialog = [run_later = settings.run_later,
                             prompts = settings.prompts](const std::string& trace) {
            // The trace is captured by value because the job runs later, after the caller's string
            // may be gone.
            run_later([prompts, trace] {
                prompts->message(tr_utf8(crash_dialog_title), trace, PromptIcon::Error);
            });
        };
    }
    return CrashHandler(std::move(hooks));
}

[[noreturn]] void on_terminate() {
    // std::terminate can be reached with no active exception; then nothing is reported before the
    // abort.
    if (auto error = std::current_exception()) {
        CrashHandler::Hooks hooks;
        hooks.print = [](std::string_view text) { print_line(text); };
        hooks.version = std::string(startup::program_version);
        CrashHandler(std::move(hooks)).handle(error, "terminate");
    }
    std::abort();
}

} // namespace

void install_crash_handler(CrashHandlerSettings settings) {
    {
        std::lock_guard lock(settings_mutex);
        current = std::move(settings);
    }
    set_exception_handler([](std::exception_ptr error, std::string_view context) {
        make_handler().handle(error, context);
    });
    std::set_terminate(on_terminate);
}

void remove_crash_handler() {
    set_exception_handler({});
    std::lock_guard lock(settings_mutex);
    current = {};
}

} // namespace vantrel::gui
