#include "kernel/base/output.h"

#include <cstdio>
#include <mutex>

namespace vantrel {
namespace {
std::mutex& output_mutex() {
    static std::mutex mutex;
    return mutex;
}

void write_locked(std::FILE* file, std::string_view text, bool newline) {
    std::lock_guard lock(output_mutex());
    std::fwrite(text.data(), 1, text.size(), file);
    if (newline)
        std::fputc('\n', file);
    std::fflush(file);
}
} // namespace

void print_line(std::string_view text) { write_locked(stdout, text, true); }
void print_text(std::string_view text) { write_locked(stdout, text, false); }
void print_error_line(std::string_view text) { write_locked(stderr, text, true); }

} // namespace vantrel
