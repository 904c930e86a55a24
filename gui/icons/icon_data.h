#pragma once
// The icon set as PNG bytes, rendered at build time from icons.txt. Every picture is square.
#include <array>
#include <cstddef>

namespace vantrel::gui {

struct IconData {
    const char* name;
    int size;
    const unsigned char* png;
    std::size_t length;
};

extern const std::array<IconData, 91> icon_data;

} // namespace vantrel::gui
