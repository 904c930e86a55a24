#include "devices/link/serial_line_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::link {
namespace {

std::vector<std::string> lines_of(std::size_t cap, std::initializer_list<std::string_view> reads) {
    LineAssembler assembler(cap);
    std::vector<std::string> lines;
    for (auto read : reads)
        assembler.feed(read, [&](std::string_view line) {
            lines.emplace_back(line);
            return true;
        });
    return lines;
}

TEST(LineAssembler, SplitsAtNewlinesAcrossReadsAndCapsLongLines) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines_of(64, {"O", "K\nIN", "\n\n"}), (Lines{"OK", "IN", ""}));
    EXPECT_EQ(lines_of(8, {"abcdefghij\n"}), (Lines{"abcdefgh", "ij"}));
    // A character cut by the cap moves whole to the next line, so neither half reads as bad
    // UTF-8.
    EXPECT_EQ(lines_of(4, {"abc\xC3\xA9\n"}), (Lines{"abc", "\xC3\xA9"}));
    EXPECT_EQ(lines_of(4, {"ab\xE2\x82", "\xAC\n"}), (Lines{"ab", "\xE2\x82\xAC"}));

    // A device that never sends a newline: bounded lines, nothing lost.
    const std::string flood(10'000, 'x');
    const Lines capped = lines_of(1024, {flood});
    std::string joined;
    for (const auto& line : capped) {
        EXPECT_LE(line.size(), 1024u);
        joined += line;
    }
    EXPECT_EQ(joined.size() + 10'000 % 1024, flood.size()); // the tail waits for its newline
}

TEST(LineAssembler, StopsWhenTheConsumerRefuses) {
    LineAssembler assembler;
    int calls = 0;
    EXPECT_FALSE(assembler.feed("bad\nnever\n", [&](std::string_view) { return ++calls > 1; }));
    EXPECT_EQ(calls, 1);
}

TEST(PrintableLine, DropsControlCharactersAndKeepsText) {
    struct Row {
        std::string_view in, out;
    };
    const Row rows[] = {
        {"\x1b[2J\x1b]0;x\x07ok", "[2J]0;xok"}, // terminal escapes lose their escape
        {"OK\r", "OK"},
        {"a\tb", "a\tb"},
        {"del\x7F", "del"},
        {"c1\xC2\x9B"
         "31m",
         "c131m"}, // the one-byte CSI of 8-bit terminals
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {std::string_view("nul\0x", 5), "nulx"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(printable_line(row.in), row.out) << row.in;
}

TEST(Utf8, RejectsWhatIsNotText) {
    EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    for (std::string_view bad :
         {"\xFF", "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"})
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
}

} // namespace
} // namespace vantrel::link
