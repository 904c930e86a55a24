#pragma once
// The plug-in property list the host reads before it loads a plug-in: kind "SPEA", interface
// version 2, the x86 entry point "PluginMain" and the plug-in's name, each a property of
// vendor "ADBE". Layout (ours, little-endian): version 0, count, then per property the vendor
// and key (four characters each), an id of 0, the data length, and the data padded to four
// bytes. The same bytes are the PIPL resource of the Windows build and the blob a test host
// reads from the shared module.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel::host {

struct Pipl {
    std::array<std::uint8_t, 128> bytes{};
    std::size_t size = 0;

    constexpr void word(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[size++] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    constexpr void chars(std::string_view four) {
        for (char c : four)
            bytes[size++] = static_cast<std::uint8_t>(c);
    }
    constexpr void property(std::string_view key, std::string_view data, bool terminate) {
        chars("ADBE");
        chars(key);
        word(0);
        const std::size_t length = data.size() + (terminate ? 1 : 0);
        word(static_cast<std::uint32_t>(length));
        for (char c : data)
            bytes[size++] = static_cast<std::uint8_t>(c);
        for (std::size_t i = data.size(); i < (length + 3) / 4 * 4; ++i)
            bytes[size++] = 0;
    }
};

constexpr Pipl make_pipl(std::string_view name) {
    Pipl p;
    p.word(0);
    p.word(4);
    p.property("kind", "SPEA", false);
    p.chars("ADBE");
    p.chars("ivrs");
    p.word(0);
    p.word(4);
    p.word(2);
    p.property("wx86", "PluginMain", true);
    p.property("pinm", name, true);
    return p;
}

} // namespace vantrel::host
