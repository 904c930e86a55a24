// The property list in the Windows resources is the one the layer builds.
#include "plugins/host/pipl.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::host {
namespace {

// Reads the words between the BEGIN and END that follow the "16000 PIPL" header and turns each
// into four bytes, lowest first, as Pipl::word writes them. strtoul with base 16 accepts a 0x
// prefix and stops at a trailing non-hex character.
std::vector<std::uint8_t> resource_words(const std::string& rc_file) {
    std::ifstream in(rc_file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string rc = text.str();
    const auto start = rc.find("BEGIN", rc.find("16000 PIPL"));
    const auto end = rc.find("END", start);
    std::vector<std::uint8_t> bytes;
    // The 5 skips the word BEGIN itself.
    std::istringstream words(rc.substr(start + 5, end - start - 5));
    for (std::string word; words >> word;) {
        const std::uint32_t v = static_cast<std::uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    return bytes;
}

// Both resource files must hold exactly the bytes make_pipl builds for their names, and the built
// list must contain each vendor-key pair and its data as text.
TEST(Pipl, TheResourceHoldsTheLayersPropertyList) {
    constexpr Pipl kestrune = make_pipl("Kestrune");
    const std::vector<std::uint8_t> built(kestrune.bytes.begin(),
                                          kestrune.bytes.begin() + kestrune.size);
    EXPECT_EQ(resource_words(std::string(PLUGINS_SOURCE) + "/cs3/kestrune.rc"), built);
    const std::string text(built.begin(), built.end());
    for (const char* part : {"ADBEkind", "SPEA", "ADBEivrs", "ADBEwx86", "PluginMain", "Kestrune"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    constexpr Pipl quintor = make_pipl("Quintor");
    EXPECT_EQ(
        resource_words(std::string(PLUGINS_SOURCE) + "/cs6/quintor.rc"),
        std::vector<std::uint8_t>(quintor.bytes.begin(), quintor.bytes.begin() + quintor.size));
}

} // namespace
} // namespace vantrel::host
