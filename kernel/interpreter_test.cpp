/*
 * Drives an Interpreter through a device's scheduler with a fake clock, one 0.01 s pass per tick,
 * and checks what its jobs leave behind: device attributes, signals, the recording pipe's length,
 * console text and reports sent to the exception handler. The fixture opens a Spooler and an
 * Interpreter as modules of one device, with the interpreter writing into a recording pipe; tests
 * spool commands or jobs and then tick until the effect should show. The beep tests point PATH at
 * a temporary folder to control whether `say` exists. The last test boots a whole device on its
 * own scheduler thread and lets `quit` end it.
 */
#include "kernel/base/exception_hook.h"
#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/idle_device.h"
#include "kernel/testing/recording_pipe.h"
#include "kernel/testing/signal_capture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace vantrel {
namespace {

// The console as the quit path sees it: a module that takes lines.
class FakeConsole : public Module, public Pipe {
public:
    using Pipe::write;
    // Each write is appended as text, so all the lines the quit path sends pile up in `text` and a
    // test can check them as one prefix.
    void write(std::span<const std::uint8_t> bytes) override {
        text.append(bytes.begin(), bytes.end());
    }
    std::string text;
};

// Catches what reaches the process-wide exception handler while the test runs.
class ReportCapture {
public:
    // The handler captures `this`; the destructor swaps in an empty handler, so no report reaches
    // a capture that no longer exists.
    ReportCapture() {
        set_exception_handler([this](std::exception_ptr e, std::string_view context) {
            // Each report is the exception text and the context joined by " | ", so a test can
            // look for either part with find.
            reports.push_back(exception_text(e) + " | " + std::string(context));
        });
    }
    ~ReportCapture() { set_exception_handler({}); }
    std::vector<std::string> reports;
};

class InterpreterTest : public ::testing::Test {
protected:
    // The clock is set before the modules open, because an interpreter opened by name takes the
    // device's clock. The spooler goes under SPOOLER_INSTANCE and the interpreter under
    // "interpreter", the names interpreter_of and the interpreter's own job fetching look up.
    InterpreterTest() {
        device.set_clock(clock);
        device.set_attr("quit", Value(false));
        device.register_module("Spooler", class_entry<Spooler>("Spooler"));
        device.register_module("Interpreter", class_entry<Interpreter>("Interpreter"));
        spooler = std::dynamic_pointer_cast<Spooler>(
            device.open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}}));
        OpenArgs args;
        // The recording pipe goes in as the first positional argument, one of the two ways the
        // interpreter constructor accepts a pipe.
        args.positional.emplace_back(std::shared_ptr<Pipe>(pipe));
        interpreter = std::dynamic_pointer_cast<Interpreter>(
            device.open("module", "Interpreter", std::move(args), OpenOptions{"interpreter", {}}));
    }

    // The factory returns the fixture's one console on every open, so the test can read what the
    // quit path wrote to it.
    void register_console() {
        device.register_module("Console", ClassEntry{"FakeConsole",
                                                      [this](Device&, const OpenArgs&) {
                                                          return console;
                                                      },
                                                      {}, {}});
    }

    // One scheduler pass 0.01 s after the last.
    void tick() {
        // The clock advances before the pass runs, so each pass sees exactly 0.01 s more, the
        // interpreter's interval.
        clock.advance(0.01);
        device.run_pass(clock.now());
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            tick();
    }

    // The commands are copied into the lambda, and the stream is only built when the job reaches
    // the head of the queue, not when it is spooled.
    void spool_stream(std::vector<Command> commands) {
        spooler->job(std::make_shared<FunctionJob>(
            "steps", [commands] { return make_stream(commands); }));
    }

    FakeClock clock;
    Device device;
    testing::SignalCapture signals{device};
    std::shared_ptr<testing::RecordingPipe> pipe = std::make_shared<testing::RecordingPipe>();
    std::shared_ptr<FakeConsole> console = std::make_shared<FakeConsole>();
    std::shared_ptr<Spooler> spooler;
    std::shared_ptr<Interpreter> interpreter;
};

TEST_F(InterpreterTest, AttachRegistersTheDeviceSettingsAndSchedulesEveryHundredthSecond) {
    ASSERT_NE(interpreter, nullptr);
    EXPECT_EQ(interpreter_of(device), interpreter);
    EXPECT_EQ(interpreter->pipe(), pipe);
    EXPECT_EQ(device.get_attr("current_x"), Value(0));
    EXPECT_EQ(device.get_attr("current_y"), Value(0));
    EXPECT_EQ(device.get_attr("opt_rapid_between"), Value(true));
    EXPECT_EQ(device.get_attr("opt_jog_mode"), Value(0));
    EXPECT_EQ(device.get_attr("opt_jog_minimum"), Value(127));
    // Being in the device's jobs is what makes run_pass call the interpreter at all.
    EXPECT_TRUE(device.jobs().contains(*interpreter));
    EXPECT_DOUBLE_EQ(interpreter->interval(), 0.01);
}

struct CommandCase {
    std::string name;
    std::vector<Command> commands;
    std::function<void(const Interpreter&, const Device&)> check;
};

class InterpreterCommands : public InterpreterTest,
                            public ::testing::WithParamInterface<CommandCase> {};

TEST_P(InterpreterCommands, RunOnePerTickWithTheBaseBookkeeping) {
    const auto& row = GetParam();
    spool_stream(row.commands);
    // Two ticks beyond one per command give the job time to be fetched and to be finished before
    // has_current_job is checked.
    ticks(static_cast<int>(row.commands.size()) + 2);
    EXPECT_FALSE(interpreter->has_current_job());
    row.check(*interpreter, device);
}

// Used as a marker: when speed reads 50, every command spooled ahead of it has been handled or
// passed over.
const Command speed_50(COMMAND_SET_SPEED, {50});

INSTANTIATE_TEST_SUITE_P(
    Table, InterpreterCommands,
    ::testing::Values(
        CommandCase{"PowerAbove1000Clamps",
                    {Command(COMMAND_SET_POWER, {1500})},
                    [](auto& i, auto&) { EXPECT_EQ(i.power, 1000.0); }},
        CommandCase{"NegativePowerClampsToZero",
                    {Command(COMMAND_SET_POWER, {-5})},
                    [](auto& i, auto&) { EXPECT_EQ(i.power, 0.0); }},
        CommandCase{"BarePowerIsFull",
                    {Command(COMMAND_SET_POWER, {5}), Command(COMMAND_SET_POWER)},
                    [](auto& i, auto&) { EXPECT_EQ(i.power, 1000.0); }},
        CommandCase{"PwmTakesThePpiPath",
                    {Command(COMMAND_SET_PWM, {500})},
                    [](auto& i, auto&) { EXPECT_EQ(i.power, 500.0); }},
        CommandCase{"LockWithoutARailDoesNothingAndTheJobGoesOn",
                    {Command(COMMAND_LOCK), speed_50, Command(COMMAND_UNLOCK)},
                    [](auto& i, auto&) { EXPECT_EQ(i.speed, 50.0); }},
        CommandCase{"WrongShapeIsSkipped",
                    {Command(COMMAND_MOVE, {"left", 1}), Command(COMMAND_SET_SPEED),
                     Command(COMMAND_PLOT, {3}), speed_50},
                    [](auto& i, auto& d) {
                        // Speed 50 shows that the three malformed commands did not end the job.
                        // current_x stays 0 because the MOVE with a string x never reached its
                        // handler.
                        EXPECT_EQ(i.speed, 50.0);
                        EXPECT_EQ(d.get_attr("current_x"), Value(0));
                    }},
        CommandCase{"UnknownNumberIsSkipped",
                    {Command(999, {1}), Command(REALTIME_RESET), speed_50},
                    [](auto& i, auto&) { EXPECT_EQ(i.speed, 50.0); }},
        CommandCase{"MovesKeepWholePositionsWhole",
                    {Command(COMMAND_MOVE, {1200, 300}), Command(COMMAND_CUT, {1250.0, 310.5})},
                    [](auto&, auto& d) {
                        // The cut gave 1250.0 and 310.5. The whole value is stored as the integer
                        // 1250, and the fraction is kept as 310.5.
                        EXPECT_EQ(d.get_attr("current_x"), Value(1250));
                        EXPECT_EQ(d.get_attr("current_y"), Value(310.5));
                    }},
        CommandCase{"HomeWithAndWithoutValues",
                    {Command(COMMAND_JOG_SWITCH, {5, 6}), Command(COMMAND_HOME),
                     Command(COMMAND_SET_POSITION, {7, 8}), Command(COMMAND_HOME, {3, 4})},
                    [](auto&, auto& d) {
                        // The base home goes to (0, 0) whether or not it carries values, so the
                        // home with (3, 4) still ends at zero.
                        EXPECT_EQ(d.get_attr("current_x"), Value(0));
                        EXPECT_EQ(d.get_attr("current_y"), Value(0));
                    }},
        CommandCase{"NothingMeansTheMachineDefault",
                    {Command(COMMAND_SET_D_RATIO, {0.5}), Command(COMMAND_SET_D_RATIO, {Value()}),
                     Command(COMMAND_SET_ACCELERATION, {3}), Command(COMMAND_SET_STEP, {2}),
                     Command(COMMAND_SET_OVERSCAN, {Value()})},
                    [](auto& i, auto&) {
                        // An empty Value sets the optional back to nothing. d_ratio was 0.5 first
                        // and ends empty, and overscan's default of 20 is cleared the same way.
                        EXPECT_EQ(i.d_ratio, std::nullopt);
                        EXPECT_EQ(i.acceleration, 3);
                        EXPECT_EQ(i.raster_step, 2);
                        EXPECT_EQ(i.overscan, std::nullopt);
                    }},
        CommandCase{"LaserAndCoordinateFlags",
                    {Command(COMMAND_LASER_ON), Command(COMMAND_LASER_DISABLE),
                     Command(COMMAND_SET_INCREMENTAL)},
                    [](auto& i, auto&) {
                        EXPECT_TRUE(i.laser);
                        EXPECT_FALSE(i.laser_enabled);
                        EXPECT_TRUE(i.is_relative);
                    }},
        CommandCase{"NonFiniteWaitIsSkipped",
                    {Command(COMMAND_WAIT, {std::numeric_limits<double>::infinity()}), speed_50},
                    [](auto& i, auto&) { EXPECT_EQ(i.speed, 50.0); }}),
    [](const auto& info) { return info.param.name; });

// Four mode commands over six ticks. The second PROGRAM matches the current mode, so only three
// signals appear.
TEST_F(InterpreterTest, ModeSignalsOnlyOnAChange) {
    spool_stream({Command(COMMAND_MODE_PROGRAM), Command(COMMAND_MODE_PROGRAM),
                  Command(COMMAND_MODE_FINISHED), Command(COMMAND_MODE_RAPID)});
    ticks(6);
    std::vector<std::vector<Value>> expected{{INTERPRETER_STATE_PROGRAM},
                                             {INTERPRETER_STATE_FINISH},
                                             {INTERPRETER_STATE_RAPID}};
    EXPECT_EQ(signals.of(INTERPRETER_MODE_SIGNAL), expected);
    EXPECT_EQ(interpreter->mode, INTERPRETER_STATE_RAPID);
}

TEST_F(InterpreterTest, WaitDelaysTheNextCommand) {
    spool_stream({Command(COMMAND_WAIT, {2}), speed_50});
    // The first tick takes the wait, so the elapsed time is measured from there.
    tick();
    const auto waited_at = clock.now();
    int more = 0;
    // The loop is capped at 1000 ticks (10 s of fake time), so a wait that never ends fails the
    // test instead of hanging it.
    while (interpreter->speed != 50.0 && more < 1000) {
        tick();
        ++more;
    }
    // The upper bound of 2.1 s leaves room for a few 0.01 s ticks past the two seconds the wait
    // asked for.
    EXPECT_GE(to_seconds(clock.now() - waited_at), 2.0);
    EXPECT_LT(to_seconds(clock.now() - waited_at), 2.1);
}

TEST_F(InterpreterTest, WaitFinishHoldsUntilThePipeIsEmpty) {
    // A length of 5 stands for bytes the pipe has not yet sent, which is what wait_finish holds
    // on.
    pipe->set_length(5);
    spool_stream({Command(COMMAND_WAIT_FINISH), speed_50});
    ticks(20);
    // Thirty is the constructor's default speed, so the command after the hold has not run in 20
    // ticks.
    EXPECT_EQ(interpreter->speed, 30.0);
    EXPECT_TRUE(interpreter->has_current_job());
    // Once the length reads zero, the hold drops on the next tick and the held command runs in
    // that same tick.
    pipe->set_length(0);
    tick();
    EXPECT_EQ(interpreter->speed, 50.0) << "runs on the first tick after the pipe drained";
    // The pipe is full again but no wait_finish comes first, so nothing holds: the extra hold was
    // cleared after one use.
    pipe->set_length(5);
    spool_stream({Command(COMMAND_SET_SPEED, {60})});
    ticks(3);
    EXPECT_EQ(interpreter->speed, 60.0) << "the hold was one-shot";
}

// What a window asks about before it stops the device: the job is in progress from the moment
// it is queued until its last byte has left the pipe, with no moment between queue and
// interpreter when it is in neither.
TEST_F(InterpreterTest, AJobIsInProgressFromTheQueueToItsLastByteSent) {
    EXPECT_FALSE(job_in_progress(device));
    bool seen_while_taken = false;
    // The function runs after the spooler has handed the job over and before it becomes current.
    // At that moment the queue is empty, yet job_active is already true.
    spooler->job(std::make_shared<FunctionJob>("steps", [&] {
        // Called after the queue gave the job up, before it is the current job.
        seen_while_taken = spooler->empty() && job_in_progress(device);
        return make_stream({speed_50, Command(COMMAND_SET_SPEED, {51})});
    }));
    EXPECT_TRUE(job_in_progress(device)) << "queued";
    tick();
    EXPECT_TRUE(seen_while_taken);
    EXPECT_TRUE(spooler->empty());
    EXPECT_TRUE(job_in_progress(device)) << "being stepped";
    // Seven pending bytes keep the device busy after the job itself has finished stepping.
    pipe->set_length(7);
    ticks(5);
    EXPECT_FALSE(interpreter->has_current_job());
    EXPECT_TRUE(job_in_progress(device)) << "bytes still to send";
    pipe->set_length(0);
    // No tick is needed here, since job_in_progress reads the pipe's length at the moment it is
    // called.
    EXPECT_FALSE(job_in_progress(device));
}

TEST_F(InterpreterTest, QuitWritesTheConsoleLinesOnlyAfterTheLastJobEnded) {
    register_console();
    spool_stream({speed_50, Command(COMMAND_SET_SPEED, {51}), Command(COMMAND_SET_SPEED, {52})});
    device.set_attr("quit", Value(true));
    // Counts the ticks from the one that ran the last command (speed 52) until the console got
    // text. Minus one means that command has not run yet.
    int ticks_after_last = -1;
    // The loop stops after 10 ticks or as soon as the console has received anything.
    for (int i = 0; i < 10 && console->text.empty(); ++i) {
        if (ticks_after_last >= 0)
            ++ticks_after_last;
        tick();
        if (interpreter->speed == 52.0 && ticks_after_last < 0)
            ticks_after_last = 0;
        if (interpreter->speed != 52.0) {
            EXPECT_EQ(console->text, "") << "never while the job is still stepping";
        }
    }
    // The quit path removes all elements and then shuts down, in that order.
    EXPECT_TRUE(console->text.starts_with("element * remove\nshutdown\n")) << console->text;
    // The quit must follow the last command within two ticks.
    EXPECT_LE(ticks_after_last, 2);
}

TEST_F(InterpreterTest, QuitWithoutAConsoleIsReportedOnceAndCleared) {
    // No console is registered, so the quit path fails. It is reported once, and `quit` is cleared
    // so the later ticks do not try again.
    ReportCapture capture;
    device.set_attr("quit", Value(true));
    ticks(5);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(device.get_attr("quit"), Value(false));
}

TEST_F(InterpreterTest, JobKindsAtTheHeadOfTheQueue) {
    int calls = 0;
    // There are three kinds of job: a bare command, a note that yields nothing to step, and a
    // function returning an empty stream.
    spooler->job(COMMAND_SET_SPEED, 1);
    spooler->job(std::make_shared<NoteJob>("Home Before: Disabled"));
    spooler->job(std::make_shared<FunctionJob>("count", [&calls] {
        ++calls;
        return std::unique_ptr<CommandStream>();
    }));
    // One tick takes the bare command and runs it.
    tick();
    EXPECT_EQ(interpreter->speed, 1.0);
    EXPECT_EQ(calls, 0) << "a step is called when it reaches the head, not when spooled";
    ticks(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(spooler->empty()) << "the note was taken and dropped";
    EXPECT_FALSE(interpreter->has_current_job());
}

// Records the device options that generate receives: the interpreter passes opt_rapid_between and
// opt_jog_mode.
class RecordingOperation : public GeneratingJob {
public:
    std::unique_ptr<CommandStream> generate(bool rapid, int jog) override {
        seen_rapid = rapid;
        seen_jog = jog;
        return make_stream(std::vector<Command>{Command(COMMAND_SET_SPEED, {9})});
    }
    std::optional<bool> seen_rapid;
    std::optional<int> seen_jog;
};

TEST_F(InterpreterTest, GeneratingJobGetsTheDeviceOptions) {
    device.set_attr("opt_rapid_between", Value(false));
    device.set_attr("opt_jog_mode", Value(2));
    auto operation = std::make_shared<RecordingOperation>();
    spooler->job(operation);
    ticks(2);
    EXPECT_EQ(operation->seen_rapid, false);
    EXPECT_EQ(operation->seen_jog, 2);
    EXPECT_EQ(interpreter->speed, 9.0);
}

// Yields one command and then throws when resumed, so the failure comes in the middle of stepping,
// after speed 10 was applied.
Generator<Command> breaks_after_one() {
    Command first(COMMAND_SET_SPEED, {10});
    co_yield first;
    throw std::runtime_error("segment has no end point");
}

// One stream fails partway and one function throws before it returns a stream. Both are reported
// in queue order, and the third job still runs.
TEST_F(InterpreterTest, AJobWhoseStreamThrowsIsReportedAndDropped) {
    ReportCapture capture;
    spooler->job(std::make_shared<FunctionJob>(
        "broken", [] { return make_stream(breaks_after_one()); }));
    spooler->job(std::make_shared<FunctionJob>(
        "throws when called", []() -> std::unique_ptr<CommandStream> {
            throw std::runtime_error("no device position");
        }));
    spooler->job(COMMAND_SET_SPEED, 20);
    ticks(8);
    EXPECT_EQ(interpreter->speed, 20.0) << "the interpreter goes on with the next job";
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_NE(capture.reports[0].find("segment has no end point"), std::string::npos);
    // The report names the job ("broken") from the text kept for the job being stepped.
    EXPECT_NE(capture.reports[0].find("broken"), std::string::npos);
    EXPECT_NE(capture.reports[1].find("no device position"), std::string::npos);
}

TEST_F(InterpreterTest, StatusSignalsPositionSpeedAndPower) {
    // Called straight from the test thread, with no tick, the way a GUI would call it.
    interpreter->realtime_command(REALTIME_STATUS);
    EXPECT_EQ(signals.last(INTERPRETER_STATUS_SIGNAL),
              (std::vector<Value>{"x=0.000000;y=0.000000;speed=30.000000;power=1000"}));
    spooler->job(COMMAND_MOVE, 1200, 5);
    spooler->job(COMMAND_SET_POWER, 333.7);
    ticks(3);
    interpreter->realtime_command(REALTIME_STATUS);
    // A power of 333.7 shows as 333 under %d, while x, y and speed keep six decimals.
    EXPECT_EQ(signals.last(INTERPRETER_STATUS_SIGNAL),
              (std::vector<Value>{"x=1200.000000;y=5.000000;speed=30.000000;power=333"}));
}

TEST_F(InterpreterTest, SignalAndFunctionCommands) {
    int called = 0;
    // A name with values signals those values, and a name alone signals one empty Value. A first
    // value that is not a string is also spooled, but its outcome is not checked.
    spooler->job(COMMAND_SIGNAL, "job;done", 1, 2);
    spooler->job(COMMAND_SIGNAL, "job;alone");
    spooler->job(COMMAND_SIGNAL, 5);
    spooler->job(COMMAND_FUNCTION, Value::function([&called] { ++called; }));
    ticks(6);
    EXPECT_EQ(signals.of("job;done"), (std::vector<std::vector<Value>>{{1, 2}}));
    EXPECT_EQ(signals.of("job;alone"), (std::vector<std::vector<Value>>{{Value()}}));
    EXPECT_EQ(called, 1);
}

TEST_F(InterpreterTest, ResetFromAnotherThreadDropsTheJobAtTheNextTick) {
    // Two hundred commands keep the first job busy. Behind it are a speed of 99 and a wait_finish
    // that the one pending pipe byte would hold.
    std::vector<Command> many(200, Command(COMMAND_SET_SPEED, {40}));
    spool_stream(many);
    spooler->job(COMMAND_SET_SPEED, 99);
    pipe->set_length(1);
    spooler->job(COMMAND_WAIT_FINISH);
    ticks(3);
    ASSERT_TRUE(interpreter->has_current_job());

    // The reset runs on another thread while the tick below may run at the same time. It empties
    // the spooler at once and leaves the job for the next tick to drop.
    std::thread gui([this] { interpreter->realtime_command(REALTIME_RESET); });
    // Ticks go on meanwhile, as the scheduler thread would run them.
    tick();
    gui.join();
    EXPECT_TRUE(spooler->empty()) << "the spooler is cleared at once";
    tick();
    EXPECT_FALSE(interpreter->has_current_job());

    // After the reset, new work is neither held nor thrown away: no leftover hold or reset request
    // stays behind.
    spooler->job(COMMAND_SET_SPEED, 70);
    ticks(2);
    EXPECT_EQ(interpreter->speed, 70.0) << "work spooled after the reset runs";
}

TEST_F(InterpreterTest, PropertyBits) {
    // 0b0101 shares bit 0b0100 with the first test and no bit with 0b1010.
    interpreter->set_prop(0b0101);
    EXPECT_TRUE(interpreter->is_prop(0b0100));
    EXPECT_FALSE(interpreter->is_prop(0b1010));
    // 0b0101 XOR 0b0011 is 0b0110, and clearing 0b0100 then leaves 0b0010.
    interpreter->toggle_prop(0b0011);
    EXPECT_EQ(interpreter->properties, 0b0110);
    interpreter->unset_prop(0b0100);
    EXPECT_EQ(interpreter->properties, 0b0010);
}

// PATH pointed at a folder of our own for the length of a test.
class ScopedPath {
public:
    // Saves the old PATH (an empty string when it was unset) and replaces it with the folder
    // alone. The destructor puts the saved value back.
    explicit ScopedPath(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("PATH"))
            old_ = old;
        setenv("PATH", folder.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

class InterpreterBeep : public InterpreterTest {
protected:
    // The folder is named after the process id so that separate test processes do not share it. It
    // is deleted with the fixture.
    InterpreterBeep() {
        folder = std::filesystem::temp_directory_path() /
                 ("vantrel-beep-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~InterpreterBeep() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

// The empty folder is the whole PATH, so `say` cannot be found. The beep is just the BEL line, and
// the next job runs without a report.
TEST_F(InterpreterBeep, WithoutSayTheBelLineIsTheBeep) {
    ScopedPath path(folder);
    ReportCapture capture;
    ::testing::internal::CaptureStdout();
    spooler->job(COMMAND_BEEP);
    spooler->job(COMMAND_SET_SPEED, 5);
    ticks(3);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a\n");
    EXPECT_EQ(interpreter->speed, 5.0);
    EXPECT_TRUE(capture.reports.empty()) << "a missing command is not an error";
}

TEST_F(InterpreterBeep, SayRunsWithItsWordAndTheTickDoesNotWaitForIt) {
    const auto said = folder / "said";
    {
        // The script reads one line of stdin and sleeps 0.5 s, then writes "argument:line" into
        // the `said` file.
        std::ofstream script(folder / "say");
        // Written aside and renamed, so the file appears whole.
        script << "#!/bin/sh\nread -r line; /bin/sleep 0.5; echo \"$1:$line\" > '" << said.string()
               << ".part' && /bin/mv '" << said.string() << ".part' '" << said.string() << "'\n";
    }
    // owner_all includes the execute bit, which the shell needs in order to run the script.
    std::filesystem::permissions(folder / "say", std::filesystem::perms::owner_all);
    ScopedPath path(folder);
    ::testing::internal::CaptureStdout();
    interpreter->command(Command(COMMAND_BEEP));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\a\n");
    // The script is still sleeping, so the missing file shows that command returned without
    // waiting for `say`.
    EXPECT_FALSE(std::filesystem::exists(said)) << "the beep returned before `say` finished";

    ASSERT_TRUE(vantrel::testing::eventually([&] { return std::filesystem::exists(said); }));
    std::ifstream in(said);
    std::string text;
    std::getline(in, text);
    // "Ding:" is the argument "Ding" followed by an empty line read from stdin.
    EXPECT_EQ(text, "Ding:") << "one word, and nothing on standard input";
}

// The idle device with a spooler and an interpreter writing into a pipe that discards, the way
// a plotter device opens them.
class SpoolingDevice : public testing::IdleDevice {
public:
    using IdleDevice::IdleDevice;
    // Both modules open with no arguments, so the interpreter has no pipe and its output goes
    // nowhere.
    void initialize_device(Device& root, Channel& channel) override {
        open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
        open("module", "Interpreter", {}, OpenOptions{"interpreter", {}});
    }
};

// Stops its device on "shutdown", as the real console does.
class StoppingConsole : public Module, public Pipe {
public:
    using Pipe::write;
    // Only a write that is exactly "shutdown\n" counts, so this test also shows the quit path
    // sends that line as a write of its own.
    void write(std::span<const std::uint8_t> bytes) override {
        std::string line(bytes.begin(), bytes.end());
        if (line == "shutdown\n") {
            ++shutdowns;
            if (Device* owner = device())
                owner->stop();
        }
    }
    // Static because the registry creates the console inside the device; the test reads the count
    // after the device is gone and resets it at the start.
    static inline std::atomic<int> shutdowns{0};
};

TEST(InterpreterOnItsThread, QuitEndsTheDeviceWhenTheSpoolRunsDry) {
    StoppingConsole::shutdowns = 0;
    auto kernel = std::make_shared<Device>();
    testing::SignalCapture signals(*kernel);
    kernel->register_device("toy", class_entry<SpoolingDevice>("SpoolingDevice"));
    kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
    kernel->register_module("Interpreter", class_entry<Interpreter>("Interpreter"));
    kernel->register_module("Console", class_entry<StoppingConsole>("StoppingConsole"));
    OpenArgs args;
    args.keywords.set("uid", 1);
    // The uid 1 becomes the prefix of the device's signals, as checked at the end.
    auto toy = kernel->device_instance_open("toy", "1", std::move(args));
    ASSERT_NE(toy, nullptr);
    auto spooler = spooler_of(*toy);
    ASSERT_NE(spooler, nullptr);
    // Twenty moves are queued before boot, so quit must wait for all of them to run.
    for (int i = 0; i < 20; ++i)
        spooler->job(COMMAND_MOVE, i, i);
    toy->boot();
    toy->set_attr("quit", Value(true));
    auto thread = toy->scheduler_thread();
    ASSERT_NE(thread, nullptr);
    // The test drops its own references before waiting for the registered threads to finish.
    toy.reset();
    spooler.reset();
    ThreadRegistry::instance().wait_all();

    EXPECT_EQ(StoppingConsole::shutdowns, 1);
    EXPECT_TRUE(kernel->instance_names("device").empty()) << "the device shut down";
    // A final queue size of 0 shows the spool ran dry before the device stopped.
    EXPECT_EQ(signals.last("1;spooler;queue"), (std::vector<Value>{0}))
        << "a device's spooler signals under the device's uid";
}

} // namespace
} // namespace vantrel
