/*
 * Turns an escaped exception into text, a log file and a dialog. describe_exception rethrows the
 * exception_ptr to learn its type and message, then adds the stack of the code that caught it.
 * crash_log_text puts the version and report lines in front of that text. write_crash_log picks a
 * file name from the local second that no file uses yet. CrashHandler::handle prints, logs, then
 * shows the dialog, each step in its own try block. If building the trace or printing it throws,
 * nothing further is done.
 */
#include "gui/crash_log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <fmt/format.h>

namespace vantrel::gui {
namespace {

std::string demangled(const char* name) {
    int status = 0;
    // __cxa_demangle hands back a malloc'd buffer, so std::free releases it. A nonzero status or
    // null buffer keeps the mangled name as given.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string current_stack() {
    // Stacks deeper than 64 frames are cut off at the 64 most recent.
    void* frames[64];
    int count = backtrace(frames, 64);
    // backtrace_symbols returns one allocation holding the array and its strings, freed once. When
    // it gives null, only the heading is returned.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string out = "Stack (most recent call first):\n";
    if (!symbols)
        return out;
    for (int i = 0; i < count; ++i)
        out += fmt::format("  #{} {}\n", i, symbols.get()[i]);
    return out;
}

} // namespace

std::string crash_log_file_name(const std::tm& local_time) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H_%M_%S", &local_time);
    return fmt::format("Vantrel-{}.txt", stamp);
}

std::string crash_log_text(std::string_view version, std::string_view report_url,
                           std::string_view trace) {
    return fmt::format("Vantrel crash log. Version: {}\nPlease report to: {}\n\n{}\n", version,
                       report_url, trace);
}

std::string describe_exception(std::exception_ptr error, std::string_view context) {
    std::string type = "unknown";
    std::string message;
    try {
        // A null exception_ptr is not rethrown, so the type stays "unknown" and the message stays
        // empty.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        type = demangled(typeid(caught).name());
        message = caught.what();
    } catch (...) {
        // A thrown non-std value, such as throw 42, is named by the ABI's current exception type
        // ("int") and has an empty message.
        if (auto* info = abi::__cxa_current_exception_type())
            type = demangled(info->name());
    }
    return fmt::format("Traceback ({}):\n{}{}: {}", context, current_stack(), type, message);
}

std::optional<std::filesystem::path> write_crash_log(const std::filesystem::path& folder,
                                                     const std::tm& local_time,
                                                     std::string_view text) noexcept {
    try {
        std::string name = crash_log_file_name(local_time);
        std::filesystem::path path = folder / name;
        // Dropping the four characters of ".txt" gives the stem that the "-n" suffix follows.
        std::string stem = name.substr(0, name.size() - 4);
        // Tries "-2" through "-99". If all of those exist, the loop stops on "-99" and that file
        // is truncated and rewritten.
        for (int n = 2; std::filesystem::exists(path) && n < 100; ++n)
            path = folder / fmt::format("{}-{}.txt", stem, n);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return std::nullopt;
        out << text;
        out.close();
        // Close flushes the buffer, so a write error may only show after it.
        if (!out)
            return std::nullopt;
        return path;
    } catch (...) {
        return std::nullopt;
    }
}

CrashHandler::CrashHandler(Hooks hooks)
    : hooks_(std::move(hooks)) {}

void CrashHandler::handle(std::exception_ptr error, std::string_view context) noexcept {
    std::string trace;
    // Without a trace there is nothing to log or show, so a throw here ends the whole handling.
    try {
        trace = describe_exception(error, context);
        if (hooks_.print)
            hooks_.print(trace);
    } catch (...) {
        return;
    }
    try {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        // A now hook replaces the clock, which the tests use to fix the time. Otherwise
        // localtime_r fills the broken-down local time.
        if (hooks_.now)
            local = hooks_.now();
        else
            localtime_r(&now, &local);
        auto translate = [this](std::string_view text) {
            return hooks_.translate ? hooks_.translate(text) : std::string(text);
        };
        std::string name = crash_log_file_name(local);
        if (hooks_.print)
            hooks_.print(fmt::format(fmt::runtime(translate("Saving Log: {}")), name));
        std::filesystem::path folder =
            hooks_.folder ? hooks_.folder() : std::filesystem::current_path();
        std::string url = hooks_.report_url ? hooks_.report_url() : std::string();
        write_crash_log(folder, local, crash_log_text(hooks_.version, url, trace));
    } catch (...) {
    }
    try {
        // The dialog runs even when writing the log failed, as long as the trace was built.
        if (hooks_.show_dialog)
            hooks_.show_dialog(trace);
    } catch (...) {
    }
}

} // namespace vantrel::gui
