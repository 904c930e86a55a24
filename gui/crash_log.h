#pragma once
// The crash handler's wx-free half: what an escaped exception is called, the log it leaves in
// the working folder and the order of the three things it does (print, log, dialog). The GUI
// supplies the dialog; the handler itself never throws and never reports its own failure.
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

inline constexpr const char* crash_dialog_title = "Please Report to Development Team";

// "Vantrel-2021-03-04_05_06_07.txt" for a crash at 5:06:07 local time on 4 March 2021.
std::string crash_log_file_name(const std::tm& local_time);

// The log's content: version line, report line, an empty line, then the trace.
std::string crash_log_text(std::string_view version, std::string_view report_url,
                           std::string_view trace);

// The exception's demangled type and message, where it was caught, and the stack of the place
// that caught it (C++ exceptions carry no stack of their own).
std::string describe_exception(std::exception_ptr error, std::string_view context);

// Writes the log into `folder`. A second crash in the same second gets "-2", "-3" before the
// extension instead of replacing the first log. Nothing when the file cannot be written.
std::optional<std::filesystem::path> write_crash_log(const std::filesystem::path& folder,
                                                     const std::tm& local_time,
                                                     std::string_view text) noexcept;

class CrashHandler {
public:
    struct Hooks {
        std::function<void(std::string_view)> print;
        // Shows the trace; the GUI hands it to its own thread. Empty before the GUI runs.
        std::function<void(const std::string& trace)> show_dialog;
        std::function<std::filesystem::path()> folder;
        std::function<std::tm()> now;
        std::function<std::string()> report_url;
        std::function<std::string(std::string_view)> translate;
        std::string version;
    };
    explicit CrashHandler(Hooks hooks);

    void handle(std::exception_ptr error, std::string_view context) noexcept;

private:
    Hooks hooks_;
};

} // namespace vantrel::gui
