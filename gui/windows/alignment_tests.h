#pragma once
// The alignment window's six test jobs as fixed lists of device-neutral commands. A test takes
// its distances and powers when its button is pressed, so a queued job keeps the values it was
// given whatever the controls show later.
#include "kernel/commands.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vantrel {
class Spooler;
}

namespace vantrel::gui {

enum class AlignmentTest {
    vertical_line,
    horizontal_line,
    vertical_near_far,
    horizontal_near_far,
    square,
    four_corners
};

struct AlignmentInputs {
    double vertical_mm = 180; // distance spins, millimetres
    double horizontal_mm = 220;
    int vertical_power = 180; // 0 to 1000
    int horizontal_power = 180;
    int square_power = 200;
};

std::vector<Command> alignment_commands(AlignmentTest test, const AlignmentInputs& in);
std::string_view alignment_test_name(AlignmentTest test);
// Queues the test as one job on the spooler; nothing without a spooler.
void queue_alignment_test(Spooler* spooler, AlignmentTest test, const AlignmentInputs& in);

} // namespace vantrel::gui
