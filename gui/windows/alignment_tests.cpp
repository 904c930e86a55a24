/*
 * Builds each alignment test as a command list and queues it as a spooler job. alignment_commands
 * turns the distances from millimetres into whole scene units once, at its top, and assembles the
 * line, near-far, square and corner shapes from the helpers below. queue_alignment_test fixes the
 * list at queue time and hands the job a function that streams it.
 */
#include "gui/windows/alignment_tests.h"

#include "kernel/base/rounding.h"
#include "kernel/spool_job.h"
#include "kernel/spooler.h"
#include "platform/geom/scene_units.h"

namespace vantrel::gui {

namespace {

constexpr double TEST_SPEED = 35.0; // mm/s

Command bare(int code) {
    return Command(code);
}

Command at(int code, std::int64_t x, std::int64_t y) {
    return Command(code, {Value(x), Value(y)});
}

// One timed mark: it waits for motion to finish, fires for `seconds`, then turns the laser off.
void pulse(std::vector<Command>& out, double seconds) {
    out.push_back(bare(COMMAND_WAIT_FINISH));
    out.push_back(bare(COMMAND_LASER_ON));
    out.push_back(Command(COMMAND_WAIT, {Value(seconds)}));
    out.push_back(bare(COMMAND_LASER_OFF));
}

// A single cut from home to (x, y) at TEST_SPEED and the given power. The square test reuses its
// first six commands.
std::vector<Command> line(std::int64_t x, std::int64_t y, int power) {
    return {bare(COMMAND_HOME),
            bare(COMMAND_MODE_RAPID),
            bare(COMMAND_SET_ABSOLUTE),
            Command(COMMAND_SET_SPEED, {Value(TEST_SPEED)}),
            Command(COMMAND_SET_POWER, {Value(std::int64_t{power})}),
            bare(COMMAND_MODE_PROGRAM),
            at(COMMAND_CUT, x, y),
            bare(COMMAND_MODE_RAPID),
            bare(COMMAND_UNLOCK)};
}

// Marks the spot where homing leaves the head, then moves rapidly to (x, y) and marks it again.
std::vector<Command> near_far(std::int64_t x, std::int64_t y) {
    std::vector<Command> out = {bare(COMMAND_HOME), bare(COMMAND_SET_ABSOLUTE),
                                bare(COMMAND_MODE_RAPID)};
    pulse(out, 0.2);
    out.push_back(bare(COMMAND_MODE_RAPID));
    out.push_back(at(COMMAND_MOVE, x, y));
    pulse(out, 0.2);
    return out;
}

} // namespace

std::vector<Command> alignment_commands(AlignmentTest test, const AlignmentInputs& in) {
    // Example: 180 mm gives 7087 units and 220 mm gives 8661. 10 mm is 393.701 units and becomes
    // 394.
    const std::int64_t y = round_half_even(in.vertical_mm * geom::SCENE_UNITS_PER_MM);
    const std::int64_t x = round_half_even(in.horizontal_mm * geom::SCENE_UNITS_PER_MM);
    switch (test) {
    case AlignmentTest::vertical_line:
        return line(0, y, in.vertical_power);
    case AlignmentTest::horizontal_line:
        return line(x, 0, in.horizontal_power);
    case AlignmentTest::vertical_near_far:
        return near_far(0, y);
    case AlignmentTest::horizontal_near_far:
        return near_far(x, 0);
    case AlignmentTest::square: {
        std::vector<Command> out = line(0, 0, in.square_power);
        // Keeps HOME, MODE_RAPID, SET_ABSOLUTE, SET_SPEED, SET_POWER and MODE_PROGRAM, and drops
        // the single cut and its tail.
        out.resize(6); // home up to program mode
        out.push_back(bare(COMMAND_LASER_ON));
        // With the laser held on, the head traces (0, y), (x, y) and (x, 0), then returns to the
        // origin.
        out.push_back(at(COMMAND_MOVE, 0, y));
        out.push_back(at(COMMAND_MOVE, x, y));
        out.push_back(at(COMMAND_MOVE, x, 0));
        out.push_back(at(COMMAND_MOVE, 0, 0));
        out.push_back(bare(COMMAND_MODE_RAPID));
        out.push_back(bare(COMMAND_UNLOCK));
        return out;
    }
    case AlignmentTest::four_corners: {
        std::vector<Command> out = {bare(COMMAND_HOME), bare(COMMAND_SET_ABSOLUTE),
                                    bare(COMMAND_MODE_RAPID)};
        // The first mark is at the homed position, and the loop then marks the other three
        // corners, giving 3 + 4 + 3 x 5 = 22 commands.
        pulse(out, 0.1);
        for (const auto& [cx, cy] :
             {std::pair{std::int64_t{0}, y}, std::pair{x, y}, std::pair{x, std::int64_t{0}}}) {
            out.push_back(at(COMMAND_MOVE, cx, cy));
            pulse(out, 0.1);
        }
        return out;
    }
    }
    // Reached only for a value outside the enumeration, and the result is then an empty list.
    return {};
}

std::string_view alignment_test_name(AlignmentTest test) {
    switch (test) {
    case AlignmentTest::vertical_line:
        return "vertical line test";
    case AlignmentTest::horizontal_line:
        return "horizontal line test";
    case AlignmentTest::vertical_near_far:
        return "vertical near-far test";
    case AlignmentTest::horizontal_near_far:
        return "horizontal near-far test";
    case AlignmentTest::square:
        return "square test";
    case AlignmentTest::four_corners:
        return "four corners test";
    }
    // The name used for a value outside the enumeration.
    return "alignment test";
}

void queue_alignment_test(Spooler* spooler, AlignmentTest test, const AlignmentInputs& in) {
    if (!spooler)
        return;
    // The job's function builds its stream from the list captured here.
    auto commands = alignment_commands(test, in);
    spooler->job(std::make_shared<FunctionJob>(
        std::string(alignment_test_name(test)),
        [commands = std::move(commands)] { return make_stream(commands); }));
}

} // namespace vantrel::gui
