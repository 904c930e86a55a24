/*
 * Drives a Console through the fixture's run, which writes raw text to it and returns the lines
 * answered on the console channel. It checks line and word splitting, dispatch, error answers,
 * alias limits, the looped and queued lines of the tick, lengths against the bed, the masked pulse
 * word, the active device and channel watches. The fixture's table adds fake commands to the
 * standard families. They record what dispatch handed them into fields the tests read afterwards,
 * while pass lets the tick run and scheduled shows whether the console is on its job list.
 */
#include "console/testing/console_test.h"

#include "console/console.h"
#include "kernel/base/errors.h"
#include "kernel/commands.h"
#include "kernel/interpreter.h"
#include "kernel/signaler.h"
#include "kernel/spooler.h"
#include "kernel/state.h"
#include "kernel/trace.h"

#include <algorithm>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::console {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Fake commands that show what the dispatch hands over and when.
class ConsoleTest : public fixtures::ConsoleFixture {
protected:
    CommandTable table() override {
        CommandTable t = standard_commands();
        // Stores the command word as dispatched, the arguments joined back with single spaces, and
        // their count, so an empty word from a double space shows as a count larger than the
        // visible words.
        t.add("record", [this](CommandContext& ctx, Arguments args) {
            calls.push_back(ctx.command + "|" + join_words(args) + "|" +
                            std::to_string(args.size()));
        });
        // Snapshots the captured answers between its two outputs, showing that each answer reaches
        // the channel while the command is still running rather than after it returns.
        t.add("announce", [this](CommandContext& ctx, Arguments) {
            ctx.out("before");
            seen_at_action = capture.lines();
            ctx.out("after");
        });
        // Without arguments it throws a ValueError, whose message the console repeats after
        // "Error: "; with any argument it throws an int, for which the console can only answer a
        // generic failure.
        t.add("fail", [](CommandContext&, Arguments args) {
            if (args.empty())
                throw ValueError("the value 'x' is not a number");
            throw 42;
        });
        // Queues a line from inside a running line, which is how a looped line feeds the queue
        // during a tick.
        t.add("queueit",
              [](CommandContext& ctx, Arguments) { ctx.console.queue_command("record queued"); });
        // Records lines_pending as a queued line sees it while the tick is running that line.
        t.add("pending", [this](CommandContext& ctx, Arguments) {
            pending_while_running.push_back(ctx.console.lines_pending());
        });
        return t;
    }

    // Entries appended by record in dispatch order; some tests clear it between phases.
    Lines calls;
    Lines seen_at_action;
    std::vector<bool> pending_while_running;
};

// "rec" has no line feed, so it stays buffered and answers nothing until the next write completes
// "record a B"; CRs at either end are trimmed, so the carriage returns around "record c" vanish.
TEST_F(ConsoleTest, SplitWritesAndCarriageReturnsGiveOneWholeLine) {
    EXPECT_TRUE(run("rec").empty());
    EXPECT_THAT(run("ord a B\r\n"), ElementsAre("record a B"));
    EXPECT_THAT(run("\r\rrecord c\r\r\nrecord d\n"), ElementsAre("record c", "record d"));
    EXPECT_THAT(calls, ElementsAre("record|a B|2", "record|c|1", "record|d|1"));
}

// Only the command word is lowercased for lookup: the echo keeps the typed case, and the
// unrecognized answer shows the lowered word.
TEST_F(ConsoleTest, CommandWordInAnyCaseArgumentsKeepTheirs) {
    run("RECORD Ab cD\n");
    EXPECT_THAT(calls, ElementsAre("record|Ab cD|2"));
    EXPECT_THAT(run("NoPe X\n"), ElementsAre("NoPe X", "Error. Command Unrecognized: nope"));
}

// Words split at each single space: "record  5" gives an empty word then "5" (joined " 5", count
// 2), "record " gives one empty word, and a leading space makes the command word itself empty.
TEST_F(ConsoleTest, SingleSpacesSplitSoDoubleSpacesGiveEmptyWords) {
    run("record  5\n");
    run("record \n");
    EXPECT_THAT(calls, ElementsAre("record| 5|2", "record||1"));
    EXPECT_THAT(run(" record\n"), ElementsAre(" record", "Error. Command Unrecognized: "));
    EXPECT_THAT(run("\n"), ElementsAre("", "Error. Command Unrecognized: "));
}

// 58 lines: the echo, then the help lines with 8 rule lines between the groups; help, HELP and ?
// give the same list after their own echo.
TEST_F(ConsoleTest, HelpListsEveryLineInGroups) {
    for (const char* word : {"help", "HELP", "?"}) {
        auto lines = run(std::string(word) + "\n");
        ASSERT_EQ(lines.size(), 58u) << word;
        EXPECT_EQ(lines[0], word);
        EXPECT_EQ(lines[1], "(right|left|up|down) <length>");
        EXPECT_EQ(lines.back(), "refresh");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "-------------------"), 8);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "end <commmand>"), lines.end());
    }
}

TEST_F(ConsoleTest, AnAnswerGivenBeforeAnActionIsOutBeforeItRuns) {
    EXPECT_THAT(run("announce\n"), ElementsAre("announce", "before", "after"));
    EXPECT_THAT(seen_at_action, ElementsAre("announce", "before"));
}

// Each line runs in its own guard, so after both failures the third line still runs and is the
// only one recorded.
TEST_F(ConsoleTest, AFailingLineAnswersAnErrorAndTheConsoleGoesOn) {
    EXPECT_THAT(run("fail\nfail hard\nrecord ok\n"),
                ElementsAre("fail", "Error: the value 'x' is not a number", "fail hard",
                            "Error: the command failed.", "record ok"));
    EXPECT_THAT(calls, ElementsAre("record|ok|1"));
}

// Each bad byte, the lone 0xFF and the lead byte 0xC3 with no continuation, becomes its own
// replacement character in both echo and answer, while a valid two-byte sequence passes through
// unchanged.
TEST_F(ConsoleTest, BytesThatAreNoUtf8BecomeReplacementCharacters) {
    EXPECT_THAT(run("x\xff\xc3\n"),
                ElementsAre("x\xEF\xBF\xBD\xEF\xBF\xBD",
                            "Error. Command Unrecognized: x\xEF\xBF\xBD\xEF\xBF\xBD"));
    EXPECT_THAT(run("caf\xc3\xa9\n"),
                ElementsAre("caf\xc3\xa9", "Error. Command Unrecognized: caf\xc3\xa9"));
}

// An alias splits at semicolons and each piece is echoed before it runs; words typed after the
// alias name are dropped, and an unrecognized last piece answers without undoing the pieces before
// it.
TEST_F(ConsoleTest, AliasesExpandAtSemicolonsEachPieceEchoed) {
    kernel->set_alias("+x", "loop record 1mm");
    kernel->set_alias("both", "record a;record b;nope");
    EXPECT_THAT(run("+x\n"), ElementsAre("+x", "loop record 1mm"));
    EXPECT_THAT(console->looped_lines(), ElementsAre("record 1mm"));
    EXPECT_THAT(run("BOTH ignored\n"), ElementsAre("BOTH ignored", "record a", "record b", "nope",
                                                   "Error. Command Unrecognized: nope"));
    // Commands are matched first, so an alias named like one never runs.
    kernel->set_alias("record", "nope");
    EXPECT_THAT(run("record z\n"), ElementsAre("record z"));
    EXPECT_THAT(calls, ElementsAre("record|a|1", "record|b|1", "record|z|1"));
}

// A piece that re-enters an alias already on the chain stops the line at once: for boom, record x
// runs and the nested boom is echoed, but the last boom piece never runs. The following line runs
// normally, so no expansion state is left behind.
TEST_F(ConsoleTest, AnAliasThatRunsItselfStopsWithOneAnswer) {
    kernel->set_alias("again", "again");
    kernel->set_alias("boom", "record x;boom;boom");
    kernel->set_alias("ping", "pong");
    kernel->set_alias("pong", "ping");
    EXPECT_THAT(run("again\n"),
                ElementsAre("again", "again",
                            "Error: the alias \"again\" expands into itself (again -> again); "
                            "the line was stopped."));
    EXPECT_THAT(run("boom\n"),
                ElementsAre("boom", "record x", "boom",
                            "Error: the alias \"boom\" expands into itself (boom -> boom); the "
                            "line was stopped."));
    EXPECT_EQ(run("ping\n").back(), "Error: the alias \"ping\" expands into itself (ping -> pong "
                                    "-> ping); the line was stopped.");
    EXPECT_THAT(run("record after\n"), ElementsAre("record after"));
}

// Only a loop is "into itself": a chain as long as the limit and an alias used twice run, a
// longer chain and a fan-out past the line limit are refused as what they are.
TEST_F(ConsoleTest, ChainsAndFanOutsWithoutALoopAreNoRecursion) {
    // Builds c1 through c16, each expanding into the next, a chain exactly ALIAS_DEPTH_LIMIT long:
    // its answers are the echo, c2 to c16 and record end, 17 in all.
    for (std::size_t i = 1; i < ALIAS_DEPTH_LIMIT; ++i)
        kernel->set_alias(fmt::format("c{}", i), fmt::format("c{}", i + 1));
    kernel->set_alias(fmt::format("c{}", ALIAS_DEPTH_LIMIT), "record end");
    auto lines = run("c1\n");
    EXPECT_EQ(lines.size(), ALIAS_DEPTH_LIMIT + 1);
    EXPECT_EQ(lines.back(), "record end");
    // c0 makes the chain 17 aliases, one past the limit, and it is refused as too deep rather than
    // as a loop.
    kernel->set_alias("c0", "c1");
    EXPECT_EQ(run("c0\n").back(), "Error: the alias \"c0\" expands through a chain of more than "
                                  "16 aliases; the line was stopped.");

    // leaf used twice under one alias is no loop, since the first leaf has left the chain when the
    // second piece runs.
    kernel->set_alias("twice", "leaf;leaf");
    kernel->set_alias("leaf", "record leaf");
    EXPECT_THAT(run("twice\n"), ElementsAre("twice", "leaf", "record leaf", "leaf", "record leaf"));

    // Ten pieces at each of four levels: over 11,000 lines, and no loop among them.
    for (int level = 1; level < 5; ++level) {
        std::string pieces;
        for (int i = 0; i < 10; ++i)
            pieces += fmt::format("{}f{}", i ? ";" : "", level + 1);
        kernel->set_alias(fmt::format("f{}", level), pieces);
    }
    kernel->set_alias("f5", "record f");
    calls.clear();
    // Each of f1 to f4 expands into ten pieces of the next level, so f5 would run 10,000 times;
    // the piece count passes ALIAS_PIECES_LIMIT first and the line stops with fewer than the limit
    // plus 100 answers.
    lines = run("f1\n");
    EXPECT_LT(lines.size(), ALIAS_PIECES_LIMIT + 100);
    EXPECT_EQ(lines.back(), "Error: the alias \"f1\" expands into more than 10000 lines; the line "
                            "was stopped.");
    EXPECT_THAT(run("record after\n"), ElementsAre("record after"));
}

// Looping or queueing the same line twice keeps one copy. A tick runs the looped lines, then the
// queued ones, and record queued, added by the looped queueit during the tick, runs in that tick
// after record q. Queued lines run once, so the second pass repeats only the loops' work. Ending
// one loop keeps the job scheduled while another remains; ending the last one unschedules it.
TEST_F(ConsoleTest, LoopedAndQueuedLinesRunOnTheTickWithoutDuplicates) {
    run("loop record a\nloop record a\nloop queueit\n");
    console->queue_command("record q");
    console->queue_command("record q");
    EXPECT_TRUE(scheduled());
    EXPECT_THAT(console->looped_lines(), ElementsAre("record a", "queueit"));
    capture.clear();
    pass();
    // The queued line from the loop runs in the same tick, after the older queued one.
    EXPECT_THAT(calls, ElementsAre("record|a|1", "record|q|1", "record|queued|1"));
    EXPECT_THAT(capture.lines(), ElementsAre("record a", "queueit", "record q", "record queued"));
    calls.clear();
    pass();
    EXPECT_THAT(calls, ElementsAre("record|a|1", "record|queued|1"));
    run("end queueit\n");
    EXPECT_TRUE(scheduled());
    run("end record a\n");
    EXPECT_TRUE(console->looped_lines().empty());
    EXPECT_FALSE(scheduled());
}

// Once a tick empties both lists the console leaves the job list, so a further pass runs nothing.
TEST_F(ConsoleTest, TheTickLeavesTheJobListOnceBothListsAreEmpty) {
    console->queue_command("record once");
    console->queue_command("pending");
    EXPECT_TRUE(console->lines_pending());
    pass();
    EXPECT_THAT(calls, ElementsAre("record|once|1"));
    // A queued line is still pending while it runs, so nobody takes its answers for done.
    EXPECT_THAT(pending_while_running, ElementsAre(true));
    EXPECT_FALSE(console->lines_pending());
    EXPECT_FALSE(scheduled());
    pass();
    EXPECT_EQ(calls.size(), 1u);
}

// end with no line clears every loop and unschedules even though a queued line remains; that line
// waits unrun until a new queue_command schedules the console again, then runs before the newer
// line.
TEST_F(ConsoleTest, EndAloneStopsEveryLoopAtOnceWhileQueuedLinesWait) {
    kernel->set_alias("+a", "loop record a");
    kernel->set_alias("+b", "loop record b");
    run("+a\n+b\n");
    console->queue_command("record waiting");
    run("end\n");
    EXPECT_TRUE(console->looped_lines().empty());
    EXPECT_FALSE(scheduled());
    // Left waiting for a new schedule, the line is not one a tick will run.
    EXPECT_FALSE(console->lines_pending());
    pass();
    EXPECT_TRUE(calls.empty());
    EXPECT_THAT(console->queued_lines(), ElementsAre("record waiting"));
    console->queue_command("record next");
    EXPECT_TRUE(console->lines_pending());
    pass();
    EXPECT_THAT(calls, ElementsAre("record|waiting|1", "record|next|1"));
}

TEST_F(ConsoleTest, LoopWithoutALineIsASyntaxError) {
    EXPECT_THAT(run("loop\n"), ElementsAre("loop", "Syntax Error"));
    EXPECT_FALSE(scheduled());
}

// The two switches reach the active device's spooler as two jobs in order; with the kernel active,
// which has no spooler, the line answers instead.
TEST_F(ConsoleTest, LaserSwitchesAreSpooledOnTheActiveDevice) {
    auto spooler = spooler_of(*device);
    run("+laser\n-LASER\n");
    auto queued = spooler->snapshot();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->repr(), "COMMAND_LASER_ON");
    EXPECT_EQ(queued[1]->repr(), "COMMAND_LASER_OFF");
    console->set_active_device(kernel);
    EXPECT_THAT(run("+laser\n"), ElementsAre("+laser", "Device has no spooler."));
}

// The device's bed is 310 by 210 mm: 10% of 310 is 31 mm, 1220.47 units, about 39.37 per mm; 50%
// of 210 is 105 mm, 4133.86 units. After the width becomes 100, 100% gives 3937.01. A console
// attached to the kernel, which had no bed, gives it the defaults 280 by 200.
TEST_F(ConsoleTest, BedSettingsKeepTheDevicesOwnAndGiveRelativeLengths) {
    const Out out = [](std::string_view) {};
    EXPECT_EQ(device->get_attr("bed_width"), Value(310));
    EXPECT_NEAR(console->length_x("10%", out), 1220.4731, 1e-3);
    EXPECT_NEAR(console->length_y("50%", out), 4133.8605, 1e-3);
    device->set_attr("bed_width", Value(100));
    EXPECT_NEAR(console->length_x("100%", out), 3937.01, 1e-3);
    // A device that has no bed yet gets the console's defaults.
    auto bare = std::make_shared<Console>(CommandTable{}, clock);
    kernel->add("module", "bare", bare);
    bare->attach(*kernel, "bare", kernel->channel("open"));
    EXPECT_EQ(kernel->get_attr("bed_width"), Value(280));
    EXPECT_EQ(kernel->get_attr("bed_height"), Value(200));
    kernel->close("module", "bare");
}

// Lengths are cut toward zero to whole units: 50% of the bed is 6102.36 by 4133.86, moved to 6102,
// 4133; -1mm is -39.37, cut to -39, and 0.9 gives 0. A relative move sets incremental mode and
// restores absolute afterwards.
TEST_F(ConsoleTest, MoveJobsCutTheirLengthsToWholeUnits) {
    const Out out = [](std::string_view) {};
    auto commands_of = [](const SpoolJobPtr& job) {
        auto stream = std::dynamic_pointer_cast<FunctionJob>(job)->call();
        Lines texts;
        while (auto c = stream->next())
            texts.push_back(CommandJob(*c).repr());
        return texts;
    };
    EXPECT_THAT(
        commands_of(console->execute_absolute_position("50%", "50%", out)),
        ElementsAre("COMMAND_SET_ABSOLUTE", "COMMAND_MODE_RAPID", "COMMAND_MOVE(6102, 4133)"));
    EXPECT_THAT(commands_of(console->execute_relative_position("-1mm", "0.9", out)),
                ElementsAre("COMMAND_SET_INCREMENTAL", "COMMAND_MODE_RAPID", "COMMAND_MOVE(-39, 0)",
                            "COMMAND_SET_ABSOLUTE"));
}

// The override word defaults to empty, and the empty word is never accepted; a set word must match
// exactly, case included. Echoes show the word after pulse as ****, also with a double space or an
// upper-case command, and never the word itself.
TEST_F(ConsoleTest, PulseOverrideWordHasNoDefaultAndIsMaskedInTheEcho) {
    EXPECT_EQ(device->get_attr("pulse_override_word"), Value(""));
    EXPECT_TRUE(is_secret_setting("pulse_override_word"));
    EXPECT_FALSE(console->pulse_override_accepts(""));
    device->set_attr("pulse_override_word", Value("opensesame"));
    EXPECT_TRUE(console->pulse_override_accepts("opensesame"));
    EXPECT_FALSE(console->pulse_override_accepts("OPENSESAME"));
    auto lines = run("pulse 1500 opensesame\nPULSE 1500  opensesame\npulse 200\n");
    EXPECT_THAT(lines, ::testing::Contains("pulse 1500 ****"));
    EXPECT_THAT(lines, ::testing::Contains("PULSE 1500  ****"));
    EXPECT_THAT(lines, ::testing::Contains("pulse 200"));
    for (const auto& line : lines)
        EXPECT_EQ(line.find("opensesame"), std::string::npos) << line;
}

// Closing the chosen device makes active_device fall back to the own device; the kernel can also
// be chosen.
TEST_F(ConsoleTest, TheActiveDeviceFallsBackWhenItIsClosed) {
    auto second = open_device(2);
    console->set_active_device(second);
    EXPECT_EQ(console->active_device(), second);
    kernel->device_instance_close("2");
    EXPECT_EQ(console->active_device(), device);
    console->set_active_device(kernel);
    EXPECT_EQ(console->active_device().get(), kernel.get());
}

// The mode signal, once the signaler processes it, resets both jog components to zero.
TEST_F(ConsoleTest, AModeChangeOfTheInterpreterDropsThePendingJog) {
    auto signaler = kernel->using_as<Signaler>("module", "Signaler");
    // The console listened before the hub was open: reopen it so it listens now.
    device->close("module", "Console");
    console = device->using_as<Console>("module", "Console");
    signaler->process_queue();
    console->set_jog_offset({12.5, -3});
    device->signal(INTERPRETER_MODE_SIGNAL, {Value(2)});
    signaler->process_queue();
    EXPECT_EQ(console->jog_offset().dx, 0.0);
    EXPECT_EQ(console->jog_offset().dy, 0.0);
}

// A second watch of the same channel is refused; after the console closes, that channel's lines no
// longer reach the capture.
TEST_F(ConsoleTest, ClosingTheConsoleRemovesTheWatchersItAdded) {
    ASSERT_TRUE(console->watch_channel(*device, "usb"));
    EXPECT_FALSE(console->watch_channel(*device, "usb"));
    device->channel("usb")("connected");
    EXPECT_THAT(capture.lines(), ElementsAre("connected"));
    device->close("module", "Console");
    capture.clear();
    device->channel("usb")("gone");
    EXPECT_TRUE(capture.lines().empty());
}

// shutdown sets the active device's state to STATE_TERMINATE.
TEST_F(ConsoleTest, ShutdownStopsTheActiveDevice) {
    run("shutdown\n");
    EXPECT_EQ(device->state.load(), STATE_TERMINATE);
}

} // namespace
} // namespace vantrel::console
