#include "startup/input_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel::startup {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

TEST(LineSplitter, CarriageReturnsLineFeedsAndBothEndLines) {
    struct Row {
        std::vector<std::string> reads;
        Lines lines;
        std::optional<std::string> rest;
    };
    const std::vector<Row> rows = {
        {{"beep\r"}, {"beep"}, std::nullopt},
        {{"a\rb\nc\r\nd"}, {"a", "b", "c"}, "d"},
        // A CR and its LF in two reads are one line end, not an empty line between.
        {{"a\r", "\nb\r", "\r\n"}, {"a", "b", ""}, std::nullopt},
        {{"\n\n"}, {"", ""}, std::nullopt},
        {{"no end"}, {}, "no end"},
    };
    for (const auto& row : rows) {
        LineSplitter splitter;
        Lines lines;
        for (const auto& read : row.reads)
            for (auto& line : splitter.feed(read))
                lines.push_back(line);
        EXPECT_EQ(lines, row.lines) << row.reads.front();
        EXPECT_EQ(splitter.finish(), row.rest) << row.reads.front();
    }
}

class Pipe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds), 0); }
    void TearDown() override {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void write_text(std::string_view text) {
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
    }
    void close_writer() {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST_F(Pipe, ReadsToTheEndAndGivesTheLastLineWithoutItsEnd) {
    write_text("one\rtwo\r\nthree");
    close_writer();
    Lines lines;
    EXPECT_TRUE(read_lines(
        fds[0],
        [&](const std::string& line) {
            lines.push_back(line);
            return AfterLine::read_on;
        },
        [] { return false; }));
    EXPECT_THAT(lines, ElementsAre("one", "two", "three"));
}

TEST_F(Pipe, StopsAfterALineThatSaysSo) {
    write_text("a\nquit\nb\n");
    Lines lines;
    EXPECT_FALSE(read_lines(
        fds[0],
        [&](const std::string& line) {
            lines.push_back(line);
            return line == "quit" ? AfterLine::stop : AfterLine::read_on;
        },
        [] { return false; }));
    EXPECT_THAT(lines, ElementsAre("a", "quit"));
}

// The writer keeps the input open and sends nothing more: the reader still ends once the run
// has, instead of waiting for a line that never comes.
TEST_F(Pipe, AnEndedRunStopsTheReadingWithoutMoreInput) {
    bool ended = false;
    write_text("shutdown\n");
    EXPECT_FALSE(read_lines(
        fds[0],
        [&](const std::string&) {
            ended = true;
            return AfterLine::read_on;
        },
        [&] { return ended; }, 5));

    // Nothing more comes: the reader asks again while it waits, and stops when told.
    int asked = 0;
    EXPECT_FALSE(read_lines(
        fds[0], [](const std::string&) { return AfterLine::read_on; }, [&] { return ++asked > 3; },
        5));
    EXPECT_EQ(asked, 4);
}

} // namespace
} // namespace vantrel::startup
