#pragma once
// Standard output shared by every thread: the interpreter's echo, the serial reader, the
// console watcher and the shutdown lines. Each call writes whole lines under one mutex and
// flushes, so lines from different threads never interleave and pipes see them at once.
#include <string_view>

namespace vantrel {

// Writes text followed by a newline.
void print_line(std::string_view text);
// Writes text as it is (a prompt without newline) and flushes.
void print_text(std::string_view text);
// Same for standard error.
void print_error_line(std::string_view text);

} // namespace vantrel
