#pragma once
// An interface text with fields: the translated text as a {fmt} pattern filled with the
// arguments. A catalogue entry whose fields do not match the English ones falls back to the
// English text rather than throw in the middle of a status line or a dialog.
#include "gui/wx/text.h"

#include <fmt/format.h>
#include <string>

namespace vantrel::gui {

template <typename... Args> std::string tr_format(const char* text, const Args&... args) {
    try {
        return fmt::format(fmt::runtime(tr_utf8(text)), args...);
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(text), args...);
    }
}

} // namespace vantrel::gui
