// Mutated console lines: whatever follows a command word, the console answers and goes on.
// Only commands that touch no file, server or process are fed, so the run stays in memory.
#include "console/testing/console_test.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/testing/text_mutation.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace vantrel::console {
namespace {

class ConsoleLineFuzz : public fixtures::ConsoleFixture {
protected:
    // The base fixture's SetUp runs first so the kernel exists; then elemental support is
    // registered and the Elemental module opened before any line runs.
    void SetUp() override {
        fixtures::ConsoleFixture::SetUp();
        elements::register_elemental(*kernel);
        kernel->open("module", "Elemental");
    }
};

std::string mutate(std::mt19937& rng, std::string s) {
    // The alphabet holds digits, signs, exponent and unit letters, "%", "$", separators and
    // parentheses, so mutations fall within the number and unit syntaxes that the parsers read.
    return geom::testing::mutate_text(rng, std::move(s),
                                      "0123456789.+-eE %$;,mincptdgradturnxy#()\t", 6, true);
}

TEST_F(ConsoleLineFuzz, MutatedArgumentsAreAnsweredAndTheConsoleGoesOn) {
    const std::pair<const char*, const char*> seeds[] = {
        {"move", "10mm 2in"},
        {"move_relative", "-1cm 50%"},
        {"move_absolute", "1 2"},
        {"home", "1in 3mm"},
        {"jog", "1"},
        {"speed", "20"},
        {"power", "500"},
        {"acceleration", "3"},
        {"pulse", "100 word"},
        {"bind", "a move 1mm 1mm"},
        {"alias", "q move $x $y"},
        {"note", "hello"},
        {"set", "bed_width 300"},
        {"channel", "open usb"},
        {"rotaryscale", "1 2"},
        {"trace_hull", ""},
        {"device", ""},
        {"schedule", ""},
        {"lock", ""},
        {"unlock", ""},
        {"laser", "on"},
    };
    // A fixed seed gives the same 3000 lines on every run, so a failing line can be reproduced.
    std::mt19937 rng(20261216);
    for (int i = 0; i < 3000; ++i) {
        const auto& [command, arguments] = seeds[rng() % std::size(seeds)];
        std::string line = std::string(command) + " " + mutate(rng, arguments);
        // Line breaks are stripped so each iteration sends exactly one line, ended by the newline
        // added below.
        std::erase(line, '\n');
        std::erase(line, '\r');
        auto answered = run(line + "\n");
        ASSERT_FALSE(answered.empty()) << "no echo for: " << line;
    }
    // After all the mutated lines, a plain command must still work, which shows the console kept
    // going.
    EXPECT_EQ(run("note still here\n").back(), "Note Set.");
}

} // namespace
} // namespace vantrel::console
