/*
 * Checks the base64 pair against the standard's known texts in both directions. It round-trips
 * prefixes of a descending run of all 256 byte values. It also checks that whitespace and missing
 * padding are accepted. Bad characters, data after padding, dangling characters and wrong padding
 * must be refused.
 */
#include "platform/svg/base64.h"

#include <gtest/gtest.h>

namespace vantrel::svg {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(Base64, KnownTextsFromTheStandard) {
    const std::pair<const char*, const char*> rows[] = {{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"foob", "Zm9vYg=="},
                                                        {"fooba", "Zm9vYmE="},
                                                        {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : rows) {
        EXPECT_EQ(base64_encode(bytes_of(plain)), encoded) << plain;
        EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    // Steps of 37 give lengths 0, 37, 74, 111, 148, 185 and 222, covering each remainder modulo 3
    // more than once.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<long>(n));
        EXPECT_EQ(base64_decode(base64_encode(part)), part) << n;
    }
}

TEST(Base64, DecodeToleratesLineBreaksAndMissingPadding) {
    EXPECT_EQ(base64_decode("Zm9v\r\nYmFy\n"), bytes_of("foobar"));
    EXPECT_EQ(base64_decode("  Zm 9v Yg"), bytes_of("foob"));
    EXPECT_EQ(base64_decode("Zm9vYmE"), bytes_of("fooba"));
}

TEST(Base64, DecodeRefusesWhatIsNotBase64) {
    // "Zm9vY" leaves one dangling sextet, "Zg===" has too much padding, and "Zm-v" holds a
    // character outside the alphabet.
    for (const char* bad : {"Zm9v!", "Zg==Zg==", "Z", "Zm9vY", "Zg===", "Zm9v=", "Zm-v"}) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

} // namespace
} // namespace vantrel::svg
