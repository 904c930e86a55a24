#include "kernel/base/exception_hook.h"

#include <mutex>

#include "kernel/base/output.h"

namespace vantrel {
namespace {
std::mutex& handler_mutex() {
    static std::mutex mutex;
    return mutex;
}
ExceptionHandler& handler() {
    static ExceptionHandler h;
    return h;
}
} // namespace

std::string exception_text(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

void set_exception_handler(ExceptionHandler h) {
    std::lock_guard lock(handler_mutex());
    handler() = std::move(h);
}

void report_exception(std::exception_ptr error, std::string_view context) noexcept {
    try {
        ExceptionHandler h;
        {
            std::lock_guard lock(handler_mutex());
            h = handler();
        }
        if (h) {
            h(error, context);
            return;
        }
        print_error_line("Exception in " + std::string(context) + ": " + exception_text(error));
    } catch (...) {
        // A failing handler must not take the thread down with it.
    }
}

} // namespace vantrel
