/*
 * Maps the integer command codes declared in the header to their names and argument shapes, and
 * renders commands as text for traces and listings. Two constant tables hold the entries: one for
 * spooled codes and one for realtime codes. Every lookup by code goes through info_of, which
 * searches both tables. command_name, command_shape and command_args_fit all build on that one
 * search, and command_text adds the arguments through repr_of.
 */
#include "kernel/commands.h"

#include "kernel/base/textform.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace vantrel {
namespace {
using S = CommandShape;

// The order of entries matters: COMMAND_SET_PPI comes before COMMAND_SET_PWM, and both are 203. A
// search by code therefore always finds the PPI entry, and the PWM entry is reached only by
// iterating the table.
constexpr std::array<CommandInfo, 34> spooled{{
    {"COMMAND_LASER_OFF", COMMAND_LASER_OFF, S::None},
    {"COMMAND_LASER_ON", COMMAND_LASER_ON, S::None},
    {"COMMAND_LASER_DISABLE", COMMAND_LASER_DISABLE, S::None},
    {"COMMAND_LASER_ENABLE", COMMAND_LASER_ENABLE, S::None},
    {"COMMAND_MOVE", COMMAND_MOVE, S::Point},
    {"COMMAND_CUT", COMMAND_CUT, S::Point},
    {"COMMAND_WAIT", COMMAND_WAIT, S::Number},
    {"COMMAND_WAIT_FINISH", COMMAND_WAIT_FINISH, S::None},
    {"COMMAND_JOG", COMMAND_JOG, S::Point},
    {"COMMAND_JOG_SWITCH", COMMAND_JOG_SWITCH, S::Point},
    {"COMMAND_JOG_FINISH", COMMAND_JOG_FINISH, S::Point},
    {"COMMAND_MODE_RAPID", COMMAND_MODE_RAPID, S::None},
    {"COMMAND_MODE_PROGRAM", COMMAND_MODE_PROGRAM, S::None},
    {"COMMAND_MODE_FINISHED", COMMAND_MODE_FINISHED, S::None},
    {"COMMAND_PLOT", COMMAND_PLOT, S::Object},
    {"COMMAND_RASTER", COMMAND_RASTER, S::Object},
    {"COMMAND_SET_SPEED", COMMAND_SET_SPEED, S::Number},
    {"COMMAND_SET_POWER", COMMAND_SET_POWER, S::Number},
    {"COMMAND_SET_PPI", COMMAND_SET_PPI, S::Number},
    {"COMMAND_SET_PWM", COMMAND_SET_PWM, S::Number},
    {"COMMAND_SET_STEP", COMMAND_SET_STEP, S::Number},
    {"COMMAND_SET_OVERSCAN", COMMAND_SET_OVERSCAN, S::Number},
    {"COMMAND_SET_D_RATIO", COMMAND_SET_D_RATIO, S::OptionalNumber},
    {"COMMAND_SET_ACCELERATION", COMMAND_SET_ACCELERATION, S::OptionalNumber},
    {"COMMAND_SET_DIRECTION", COMMAND_SET_DIRECTION, S::Four},
    {"COMMAND_SET_INCREMENTAL", COMMAND_SET_INCREMENTAL, S::None},
    {"COMMAND_SET_ABSOLUTE", COMMAND_SET_ABSOLUTE, S::None},
    {"COMMAND_SET_POSITION", COMMAND_SET_POSITION, S::Point},
    {"COMMAND_HOME", COMMAND_HOME, S::NoneOrPoint},
    {"COMMAND_LOCK", COMMAND_LOCK, S::None},
    {"COMMAND_UNLOCK", COMMAND_UNLOCK, S::None},
    {"COMMAND_BEEP", COMMAND_BEEP, S::None},
    {"COMMAND_FUNCTION", COMMAND_FUNCTION, S::Callable},
    {"COMMAND_SIGNAL", COMMAND_SIGNAL, S::Signal},
}};

// The first five realtime codes carry no values. The rest take Any, so command_args_fit accepts
// whatever values they carry.
constexpr std::array<CommandInfo, 17> realtime{{
    {"REALTIME_RESET", REALTIME_RESET, S::None},
    {"REALTIME_PAUSE", REALTIME_PAUSE, S::None},
    {"REALTIME_RESUME", REALTIME_RESUME, S::None},
    {"REALTIME_STATUS", REALTIME_STATUS, S::None},
    {"REALTIME_SAFETY_DOOR", REALTIME_SAFETY_DOOR, S::None},
    {"REALTIME_JOG_CANCEL", REALTIME_JOG_CANCEL, S::Any},
    {"REALTIME_SPEED_PERCENT", REALTIME_SPEED_PERCENT, S::Any},
    {"REALTIME_SPEED", REALTIME_SPEED, S::Any},
    {"REALTIME_RAPID_PERCENT", REALTIME_RAPID_PERCENT, S::Any},
    {"REALTIME_RAPID", REALTIME_RAPID, S::Any},
    {"REALTIME_POWER_PERCENT", REALTIME_POWER_PERCENT, S::Any},
    {"REALTIME_POWER", REALTIME_POWER, S::Any},
    {"REALTIME_OVERSCAN", REALTIME_OVERSCAN, S::Any},
    {"REALTIME_LASER_DISABLE", REALTIME_LASER_DISABLE, S::Any},
    {"REALTIME_LASER_ENABLE", REALTIME_LASER_ENABLE, S::Any},
    {"REALTIME_FLOOD_COOLANT", REALTIME_FLOOD_COOLANT, S::Any},
    {"REALTIME_MIST_COOLANT", REALTIME_MIST_COOLANT, S::Any},
}};

// A linear search of the spooled table, then the realtime table, returning the first entry whose
// code matches. Spooled codes end at 360 and realtime codes start at 1000, so the two tables never
// compete for a code. Returns nullptr when neither table has the code, and every caller treats
// that as unknown.
const CommandInfo* info_of(int code) {
    for (auto table : {command_table(), realtime_table()}) {
        auto it = std::find_if(table.begin(), table.end(),
                               [code](const CommandInfo& info) { return info.code == code; });
        if (it != table.end())
            return &*it;
    }
    return nullptr;
}
} // namespace

std::span<const CommandInfo> command_table() {
    return spooled;
}
std::span<const CommandInfo> realtime_table() {
    return realtime;
}

std::string command_name(int code) {
    if (auto* info = info_of(code))
        return std::string(info->name);
    return fmt::format("UNKNOWN_COMMAND_{}", code);
}

std::optional<CommandShape> command_shape(int code) {
    if (auto* info = info_of(code))
        return info->shape;
    return std::nullopt;
}

// An unknown code fails before any shape is checked, whatever its values. For example,
// Command(202) fails because 202 is in neither table.
bool command_args_fit(const Command& command) {
    auto shape = command_shape(command.code);
    if (!shape)
        return false;
    const auto& a = command.args;
    // Used only after a size check, so an empty argument list never counts as a valid Point or
    // Number.
    auto numbers = [&a] {
        return std::all_of(a.begin(), a.end(), [](const Value& v) { return v.is_number(); });
    };
    switch (*shape) {
    case S::None:
        return a.empty();
    case S::Point:
        return a.size() == 2 && numbers();
    case S::Number:
        return a.size() == 1 && numbers();
    case S::OptionalNumber:
        // A single none value also counts as "nothing" here. Both {} and {Value()} fit.
        return a.empty() || (a.size() == 1 && (a[0].is_none() || a[0].is_number()));
    case S::NoneOrPoint:
        return a.empty() || (a.size() == 2 && numbers());
    case S::Four:
        // Only the count is checked; the four values may be of any type.
        return a.size() == 4;
    case S::Object:
        return a.size() == 1 && a[0].is_object();
    case S::Callable:
        return a.size() == 1 && a[0].is_function();
    case S::Signal:
        // The first value must be text, and any number of values of any type may follow.
        return !a.empty() && a[0].is_text();
    case S::Any:
        return true;
    }
    // Reached only by a shape value outside the listed enumerators.
    return false;
}

// A bare command prints its name alone and ignores any args. A non-bare command always gets
// parentheses: Command(COMMAND_BEEP, {}) prints "COMMAND_BEEP()".
std::string command_text(const Command& command) {
    std::string text = command_name(command.code);
    if (command.bare)
        return text;
    text += '(';
    for (std::size_t i = 0; i < command.args.size(); ++i) {
        if (i)
            text += ", ";
        text += repr_of(command.args[i]);
    }
    text += ')';
    return text;
}

} // namespace vantrel
