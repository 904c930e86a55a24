#pragma once
// The main frame's named controls without the toolkit: the test jobs as command lists, the
// answers of the frame's small dialogs read into numbers, and the design edits they lead to.
// gui/wx/frame/main_frame_controls.cpp asks the questions and registers the controls.
#include "kernel/commands.h"
#include "kernel/elements/elemental.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::gui {

// The jog transition test with `jog` (COMMAND_JOG, _SWITCH or _FINISH) as its cutting move.
std::vector<Command> jog_transition_job(int jog);
std::vector<Command> home_and_dot_job();

// A whole number of frames per second, at least 1; nothing for any other answer.
std::optional<std::int64_t> parse_fps(std::string_view answer);
// Exactly "0" to "4"; nothing otherwise.
std::optional<std::int64_t> parse_gear(std::string_view answer);

enum class EditResult { Applied, NothingToDo, Invalid };

struct Head {
    double x = 0.0, y = 0.0; // scene units
};

// The transform text ("$x", "$y" the head position) applied to every element; lengths at
// 1000 units per inch, percentages of the bed (millimetres). Identity: NothingToDo.
EditResult transform_all(elements::Elemental& store, std::string answer, Head head,
                         double bed_width_mm, double bed_height_mm);
// Mirrors the emphasized elements about x = width / 2; the width is a length (a percentage of
// the bed's width, a text without a number counts as 0).
void flip_emphasized(elements::Elemental& store, std::string_view width, double bed_width_mm);
// A blue path from the path data, added and classified. Invalid on bad data.
EditResult add_path(elements::Elemental& store, std::string_view data);
// Every element scaled by (sx, sy) about the head.
void rotary_scale(elements::Elemental& store, double sx, double sy, Head head);

// A path that a console line can carry: no line break or other control character, which would
// end the line early and start another command.
bool console_safe_path(std::string_view path);

} // namespace vantrel::gui
