#pragma once
// The process-wide handler of exceptions that escape a scheduled job, a thread body or a GUI
// handler. Without the GUI it prints them; the GUI installs its crash handler here.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

using ExceptionHandler = std::function<void(std::exception_ptr, std::string_view context)>;

// Installs a handler; an empty one restores the default, which prints to standard error.
void set_exception_handler(ExceptionHandler handler);
// Hands an exception to the installed handler. Never throws.
void report_exception(std::exception_ptr error, std::string_view context) noexcept;
// The message of an exception, "unknown error" for a non-standard one.
std::string exception_text(std::exception_ptr error);

} // namespace vantrel
