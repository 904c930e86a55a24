#pragma once
// The interface languages. The kernel setting `language` is an index into this table; the
// console's `language` command and the Languages menu name a row by index or by code.
#include "kernel/device_setting.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::gui {

struct Language {
    int index;
    const char* code;
    const char* name; // translated when shown
};

std::span<const Language> supported_languages();

// The kernel's interface language, an index of supported_languages().
inline const DeviceSetting<std::int64_t> language_setting{"language", 0};

// A whole number is an index, another text a code; nothing for "xx", "7" or "".
std::optional<Language> find_language(std::string_view index_or_code);
std::optional<Language> language_at(std::int64_t index);

} // namespace vantrel::gui
