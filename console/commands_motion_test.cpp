/*
 * Drives the console's motion, laser, speed, planning, trace and raw controller commands one line
 * at a time and checks two things for each: the text answered and the jobs left on the device's
 * spooler. The fixture's helpers split those two apart. answers() runs a line and drops its echo.
 * spooled() renders every queued job as command names and then empties the queue, so each check
 * starts from an empty spooler. Tests that need an interpreter, an element store or a recording
 * pipe add it to the device or kernel first, because several commands answer differently when that
 * module is absent.
 */
#include "console/testing/console_test.h"
#include "kernel/commands.h"
#include "kernel/elements/element.h"
#include "kernel/elements/elemental.h"
#include "kernel/interpreter.h"
#include "kernel/spool_job.h"
#include "kernel/testing/recording_pipe.h"
#include "planning/operation_job.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace vantrel::console {
namespace {

using fixtures::ConsoleFixture;
using Lines = std::vector<std::string>;

class MotionCommands : public ConsoleFixture {
protected:
    // Looked up on each call rather than cached, so a test always sees the spooler the device
    // currently holds.
    std::shared_ptr<Spooler> spooler() {
        return device->find_as<Spooler>("module", SPOOLER_INSTANCE);
    }
    // Registered under the interpreter slot so that speed, power and acceleration commands have
    // something to act on; without it they answer "Device has no interpreter."
    std::shared_ptr<Interpreter> add_interpreter() {
        auto interpreter = std::make_shared<Interpreter>();
        device->add("module", INTERPRETER_INSTANCE, interpreter);
        return interpreter;
    }
    // Every queued job as the commands it yields, then an empty queue.
    Lines spooled() {
        Lines out;
        for (const auto& job : spooler()->snapshot()) {
            // Command jobs print as one command. Function jobs are called and every command their
            // stream yields is joined with "; ", so a multi-step move reads as one string. Any
            // other job falls back to its repr.
            if (auto command = std::dynamic_pointer_cast<CommandJob>(job)) {
                out.push_back(command_text(command->command()));
            } else if (auto function = std::dynamic_pointer_cast<FunctionJob>(job)) {
                auto stream = function->call();
                std::string text;
                while (auto next = stream->next())
                    text += (text.empty() ? "" : "; ") + command_text(*next);
                out.push_back(text);
            } else {
                out.push_back(job->repr());
            }
        }
        // Clearing here is what keeps one check's jobs from appearing in the next check's
        // expectations.
        spooler()->clear_queue();
        return out;
    }
    // The answers of one line, its echo dropped.
    Lines answers(const std::string& line) {
        // The captured output starts with the echoed input line, which is removed so only the
        // command's replies are compared.
        Lines lines = run(line + "\n");
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }
};

// One table case: the input line, the replies expected after its echo, and the spooler contents
// expected afterwards.
struct Row {
    std::string line;
    Lines answers;
    Lines spooled;
};

TEST_F(MotionCommands, LinesAnswerAndSpool) {
    const std::vector<Row> rows = {
        {"move 50% 50%",
         {},
         {"COMMAND_SET_ABSOLUTE; COMMAND_MODE_RAPID; COMMAND_MOVE(6102, 4133)"}},
        {"move_relative 10 20",
         {},
         {"COMMAND_SET_INCREMENTAL; COMMAND_MODE_RAPID; COMMAND_MOVE(10, 20); "
          "COMMAND_SET_ABSOLUTE"}},
        {"move 1", {"Syntax Error"}, {}},
        {"home", {}, {"COMMAND_HOME"}},
        {"home 10", {}, {"COMMAND_HOME(10, 0)"}},
        {"lock", {}, {"COMMAND_LOCK"}},
        {"unlock", {}, {"COMMAND_UNLOCK"}},
        {"+laser", {}, {"COMMAND_LASER_ON"}},
        {"-laser", {}, {"COMMAND_LASER_OFF"}},
        {"laser on", {"Laser is on."}, {}},
        {"laser maybe", {"Laser is on."}, {}},
        {"laser off", {"Laser is off."}, {}},
        {"right", {"Syntax Error"}, {}},
        {"pulse", {"Must specify a pulse time in milliseconds."}, {}},
        {"pulse soon", {"\"soon\" not a valid pulse time in milliseconds"}, {}},
        {"pulse -5", {"\"-5\" not a valid pulse time in milliseconds"}, {}},
        {"pulse 1000",
         {"Pulse laser for 1000.000000 milliseconds"},
         {"COMMAND_WAIT_FINISH; COMMAND_LASER_ON; COMMAND_WAIT(1.0); COMMAND_LASER_OFF"}},
        // No override word is set, so none is accepted.
        {"pulse 1000.1 fire", {"Exceeds 1 second limit to fire a standing laser."}, {}},
        {"speed", {"Device has no interpreter."}, {}},
    };
    // Replies are checked before spooled() runs, because spooled() both reads and empties the
    // queue that the next row relies on being empty.
    for (const auto& row : rows) {
        EXPECT_EQ(answers(row.line), row.answers) << row.line;
        EXPECT_EQ(spooled(), row.spooled) << row.line;
    }
}

TEST_F(MotionCommands, BusySpoolerRefusesMovesButQueuesHoming) {
    // A queued wait job makes the spooler non-empty, which is the busy state the next commands
    // react to.
    spooler()->job(COMMAND_WAIT_FINISH);
    EXPECT_EQ(answers("move 1 2"), Lines{"Busy Error"});
    EXPECT_EQ(answers("pulse 10"), Lines{"Pulse laser failed: Busy"});
    // Homing is still accepted while busy and is queued behind the waiting job, which is why both
    // appear in order below.
    EXPECT_EQ(answers("home"), Lines{});
    EXPECT_EQ(spooled(), (Lines{"COMMAND_WAIT_FINISH", "COMMAND_HOME"}));
}

TEST_F(MotionCommands, JogStepsAddUpBeforeMoving) {
    // Each 0.3 step alone stays below a whole unit, so ticks after the first three steps spool
    // nothing.
    for (int step = 0; step < 3; ++step) {
        answers("right 0.3");
        console->tick();
        EXPECT_EQ(spooled(), Lines{}) << step;
    }
    // The fourth step brings the sum to 1.2: the tick spools a relative move of 1 and keeps the
    // remaining 0.2 as the jog offset.
    answers("right 0.3");
    capture.clear();
    console->tick();
    EXPECT_EQ(spooled(), (Lines{"COMMAND_SET_INCREMENTAL; COMMAND_MODE_RAPID; COMMAND_MOVE(1, 0); "
                                "COMMAND_SET_ABSOLUTE"}));
    EXPECT_NEAR(console->jog_offset().dx, 0.2, 1e-9);
}

TEST_F(MotionCommands, SpeedPowerAcceleration) {
    // Rows run in order against one interpreter and build on each other: 20, then +10% gives 22,
    // then 50% of 22 gives 11, then -5 gives 6.
    auto interpreter = add_interpreter();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"speed 20", "Speed set at: 20.000000 mm/s"},
        {"speed inc 10%", "Speed set at: 22.000000 mm/s"},
        {"speed 50%", "Speed set at: 11.000000 mm/s"},
        {"speed inc -5", "Speed set at: 6.000000 mm/s"},
        {"speed fast", "Not a valid speed or percent."},
        {"power 2000", ""},
        {"power", "Power set at: 1000 pulses per inch"},
        {"acceleration 3", "Acceleration: 3"},
        {"acceleration", "Acceleration: 3"},
        {"acceleration 0", "Acceleration is set to default."},
        {"acceleration 5", "Acceleration is set to default."},
        {"acceleration x", "Invalid Acceleration [1-4]."},
    };
    for (const auto& [line, answer] : rows)
        EXPECT_EQ(answers(line), answer.empty() ? Lines{} : Lines{answer}) << line;
}

// No server module is on the device, so both server commands fail; a bare grblserver reports port
// 23.
TEST_F(MotionCommands, PlanWordsAndServersWithoutTheServerModule) {
    const std::vector<std::pair<std::string, Lines>> rows = {
        {"plan", {"plan <start|fulfill|default>"}},
        {"plan sideways", {"Command Unrecognized."}},
        {"grblserver port", {"\"port\" is not a port number."}},
        {"grblserver", {"Server failed on port: 23"}},
        {"ruidaserver", {"Server failed."}},
    };
    for (const auto& [line, expected] : rows)
        EXPECT_EQ(answers(line), expected) << line;
}

// The design is a square painted with a fill alone, as icons are: once classified, it is cut.
TEST_F(MotionCommands, APlanThatCutsNothingSaysWhyAndFailsTheRun) {
    auto store = std::make_shared<elements::Elemental>();
    // An empty store is installed so the square added below is the only element the planner sees.
    kernel->set_elements(store);
    geom::Path path;
    path.move_to({0, 0}).line_to({1000, 0}).line_to({1000, 1000}).close();
    auto square = elements::Element::make(path);
    square->fill = geom::Color::from_rgb(0, 0, 0);
    store->add_elems({square});
    // With every operation removed, nothing can classify the square, so planning has nothing to
    // cut.
    store->clear_operations();
    EXPECT_EQ(answers("plan start"),
              Lines{"Nothing to cut: there is no operation to cut the design's 1 shape (`plan "
                    "default` makes one and classifies the design)."});
    // The failed plan sets exit status 1; it is reset by hand so the later check shows that the
    // successful run leaves status 0.
    EXPECT_EQ(kernel->exit_status(), 1);
    kernel->set_exit_status(0);
    // plan default creates an operation and classifies the design into it, so the next plan start
    // spools exactly one job.
    EXPECT_EQ(answers("plan default"), Lines{});
    EXPECT_EQ(answers("plan start"), Lines{});
    EXPECT_EQ(kernel->exit_status(), 0);
    ASSERT_EQ(spooler()->snapshot().size(), 1u);
    auto job = std::dynamic_pointer_cast<planning::OperationJob>(spooler()->snapshot()[0]);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->operation()->children.size(), 1u) << "the filled square is cut";
}

// The spooled job holds its own copy of what it cuts: the design edited after it was planned,
// the job is as it was.
TEST_F(MotionCommands, APlannedJobStaysAsItWasWhenTheDesignChanges) {
    auto store = std::make_shared<elements::Elemental>();
    kernel->set_elements(store);
    std::vector<elements::ElementPtr> shapes;
    // Two red-stroked squares of side 1000 and 500 give the planner more than one element to copy.
    for (const double side : {1000.0, 500.0}) {
        geom::Path path;
        path.move_to({0, 0}).line_to({side, 0}).line_to({side, side}).close();
        shapes.push_back(elements::Element::make(path));
        shapes.back()->stroke = geom::Color::from_rgb(255, 0, 0);
    }
    store->add_elems(shapes);
    EXPECT_EQ(answers("plan default"), Lines{});
    EXPECT_EQ(answers("plan start"), Lines{});
    std::vector<std::shared_ptr<planning::OperationJob>> jobs;
    std::vector<geom::Path> planned;
    for (const auto& spooled : spooler()->snapshot())
        if (auto job = std::dynamic_pointer_cast<planning::OperationJob>(spooled)) {
            jobs.push_back(job);
            for (const auto& e : job->operation()->children) {
                // No child of a planned operation is one of the store's own element pointers, so
                // the job holds separate objects.
                EXPECT_EQ(std::count(shapes.begin(), shapes.end(), e), 0);
                planned.push_back(e->plot_path());
            }
        }
    ASSERT_FALSE(planned.empty());
    for (const auto& shape : shapes) {
        // Both placement and geometry of every original are changed, so a shared path or matrix
        // would show up in the plot paths compared below.
        shape->matrix.post_translate(3000, 0);
        *shape->path() = geom::Path().move_to({0, 0}).line_to({1, 1});
    }
    std::vector<geom::Path> after;
    for (const auto& job : jobs)
        for (const auto& e : job->operation()->children)
            after.push_back(e->plot_path());
    EXPECT_EQ(after, planned);
}

TEST_F(MotionCommands, TracesFollowTheSelection) {
    // With no element store on the kernel, tracing has no bounds to use.
    EXPECT_EQ(answers("trace_quick"), Lines{"No elements bounds to trace."});
    auto store = std::make_shared<elements::Elemental>();
    kernel->set_elements(store);
    EXPECT_EQ(answers("trace_hull"), Lines{"No elements bounds to trace."});
    geom::Path path;
    // The point (5, 2) makes a dent that the hull leaves out, so both traces come out as the same
    // rectangle.
    path.move_to({0, 0}).line_to({10, 0}).line_to({5, 2}).line_to({10, 10}).line_to({0, 10});
    auto element = elements::Element::make(path);
    // The half-unit shift shows up in every traced coordinate, e.g. x 0 becomes 0.5 and x 10
    // becomes 10.5.
    element->matrix = geom::Matrix::translation(0.5, 0);
    store->add_elems({element});
    store->set_selected(std::vector<elements::ElementPtr>{element});
    EXPECT_EQ(answers("trace_hull"), Lines{});
    EXPECT_EQ(answers("trace_quick"), Lines{});
    // The hull trace queued first starts with a wait-finish command; the quick trace starts
    // straight with rapid mode.
    EXPECT_EQ(spooled(),
              (Lines{"COMMAND_WAIT_FINISH; COMMAND_MODE_RAPID; COMMAND_MOVE(0.5, 0.0); "
                     "COMMAND_MOVE(10.5, 0.0); COMMAND_MOVE(10.5, 10.0); COMMAND_MOVE(0.5, 10.0); "
                     "COMMAND_MOVE(0.5, 0.0)",
                     "COMMAND_MODE_RAPID; COMMAND_MOVE(0.5, 0.0); COMMAND_MOVE(10.5, 0.0); "
                     "COMMAND_MOVE(10.5, 10.0); COMMAND_MOVE(0.5, 10.0); COMMAND_MOVE(0.5, 0.0)"}));
}

TEST_F(MotionCommands, RawControllerData) {
    auto pipe = std::make_shared<vantrel::testing::RecordingPipe>();
    // The interpreter writes into a recording pipe, so the bytes that would reach the controller
    // can be read back.
    device->add("module", INTERPRETER_INSTANCE, std::make_shared<Interpreter>(pipe));
    const auto folder =
        std::filesystem::temp_directory_path() / fmt::format("vantrel console egv {}", ::getpid());
    std::filesystem::create_directories(folder);
    console->set_current_directory(folder);
    {
        std::ofstream(folder / "no marks.egv") << "a\nb\nc\nDATA%";
        std::ofstream(folder / "header.egv") << "1\n2\n3\n%0%0%0%0%IPP";
        std::ofstream(folder / "big.egv") << std::string(4097, 'I');
    }
    // The limit is set one byte below the size of big.egv so that file is refused for size alone.
    device->set_attr("egv_import_max_bytes", Value(std::int64_t{4096}));
    // Another device sends nothing at all: its port would take the laser data as its own.
    for (const char* line : {"egv I$S1P", "egv_import header.egv"}) {
        // With the device name not yet set, both the inline and the file form are refused and
        // nothing reaches the pipe.
        EXPECT_EQ(answers(line), Lines{"Device cannot send egv data."}) << line;
        EXPECT_EQ(pipe->written(), "") << line;
    }
    EXPECT_EQ(answers("egv_export out file.egv"), Lines{"Device has no egv data."});
    // From here the device name is one the egv commands accept, so the rows below do reach the
    // pipe.
    device->set_device_name("Lhystudios");
    const std::vector<std::tuple<std::string, Lines, std::string>> rows = {
        {"egv I$S1P", {}, "I\nS1P"},
        {"egv_import no marks.egv", {}, "DATA%\n"},
        {"egv_import header.egv", {}, "IPP\n"},
        {"egv_import absent.egv",
         {fmt::format("Could not read {}.", (folder / "absent.egv").string())},
         ""},
        // A device never ends and a file may be huge: both are refused before reading.
        {"egv_import /dev/zero", {"Could not read /dev/zero: it is not a regular file."}, ""},
        {"egv_import big.egv",
         {fmt::format("Could not read {}: it is larger than 4096 bytes (egv_import_max_bytes).",
                      (folder / "big.egv").string())},
         ""},
    };
    for (const auto& [line, expected, written] : rows) {
        // Draining the pipe first means each row compares only what its own line wrote.
        pipe->take();
        EXPECT_EQ(answers(line), expected) << line;
        EXPECT_EQ(pipe->take(), written) << line;
    }
    // egv_export ran earlier, before the device name was set, and the file it left is read back
    // and checked here.
    std::ifstream exported(folder / "out file.egv");
    std::stringstream text;
    text << exported.rdbuf();
    EXPECT_EQ(text.str(), "Document type : LHYMICRO-GL file\nFile version: 1.0.01\n"
                          "Copyright: Unknown\nCreator-Software: Vantrel v3.0.0\n\n%0%0%0%0%\n");
    // The folder is removed only when the test reaches this line; a failed ASSERT earlier would
    // leave it behind.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vantrel::console
