// Mutated console lines: whatever follows a command word, the console answers and goes on.
// Only commands that touch no file, server or process are fed, so the run stays in memory.
#include "console/testing/console_test.h"
#include "kernel/elements/elemental.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace vantrel::console {
namespace {

class ConsoleLineFuzz : public fixtures::ConsoleFixture {
protected:
    void SetUp() override {
        fixtures::ConsoleFixture::SetUp();
        elements::register_elemental(*kernel);
        kernel->open("module", "Elemental");
    }
};

std::string mutate(std::mt19937& rng, std::string s) {
    static const std::string alphabet = "0123456789.+-eE %$;,mincptdgradturnxy#()\t";
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < edits; ++k) {
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 4) {
        case 0:
            s.insert(s.begin() + at, alphabet[rng() % alphabet.size()]);
            break;
        case 1:
            if (at < s.size())
                s.erase(at, 1);
            break;
        case 2:
            s.insert(at, std::string(1 + rng() % 300, "9e-"[rng() % 3])); // long runs
            break;
        default:
            if (at < s.size())
                s[at] = static_cast<char>(1 + rng() % 255);
        }
    }
    return s;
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
    std::mt19937 rng(20261216);
    for (int i = 0; i < 3000; ++i) {
        const auto& [command, arguments] = seeds[rng() % std::size(seeds)];
        std::string line = std::string(command) + " " + mutate(rng, arguments);
        std::erase(line, '\n');
        std::erase(line, '\r');
        auto answered = run(line + "\n");
        ASSERT_FALSE(answered.empty()) << "no echo for: " << line;
    }
    EXPECT_EQ(run("note still here\n").back(), "Note Set.");
}

} // namespace
} // namespace vantrel::console
