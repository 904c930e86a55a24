#pragma once
// The device-neutral command language. COMMAND_* codes are spooled and run in order by an
// interpreter; REALTIME_* codes go straight to an interpreter's realtime_command and are never
// spooled. Plain constants rather than an enum class: COMMAND_SET_PPI and COMMAND_SET_PWM share
// one number, and a dispatcher switch has one case for both.
#include "kernel/base/value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Coordinates are in scene units (1/1000 inch), absolute unless the interpreter is incremental.
inline constexpr int COMMAND_LASER_OFF = 1;
inline constexpr int COMMAND_LASER_ON = 2;
inline constexpr int COMMAND_LASER_DISABLE = 5;
inline constexpr int COMMAND_LASER_ENABLE = 6;
inline constexpr int COMMAND_MOVE = 10;
inline constexpr int COMMAND_CUT = 11;
inline constexpr int COMMAND_WAIT = 20; // seconds
inline constexpr int COMMAND_WAIT_FINISH = 21;
inline constexpr int COMMAND_JOG = 30;
inline constexpr int COMMAND_JOG_SWITCH = 31;
inline constexpr int COMMAND_JOG_FINISH = 32;
inline constexpr int COMMAND_MODE_RAPID = 50;
inline constexpr int COMMAND_MODE_PROGRAM = 51;
inline constexpr int COMMAND_MODE_FINISHED = 52;
inline constexpr int COMMAND_PLOT = 100;      // a path object
inline constexpr int COMMAND_RASTER = 101;    // a raster plotter object
inline constexpr int COMMAND_SET_SPEED = 200; // mm/s
inline constexpr int COMMAND_SET_POWER = 201; // 0 to 1000
inline constexpr int COMMAND_SET_PPI = 203;
inline constexpr int COMMAND_SET_PWM = 203; // same handler as COMMAND_SET_PPI
inline constexpr int COMMAND_SET_STEP = 205;
inline constexpr int COMMAND_SET_OVERSCAN = 206;
inline constexpr int COMMAND_SET_D_RATIO = 207;
inline constexpr int COMMAND_SET_ACCELERATION = 208;
inline constexpr int COMMAND_SET_DIRECTION = 209; // left, top, x direction, y direction
inline constexpr int COMMAND_SET_INCREMENTAL = 210;
inline constexpr int COMMAND_SET_ABSOLUTE = 211;
inline constexpr int COMMAND_SET_POSITION = 220; // declares the position; no motion
inline constexpr int COMMAND_HOME = 300;
inline constexpr int COMMAND_LOCK = 301;
inline constexpr int COMMAND_UNLOCK = 302;
inline constexpr int COMMAND_BEEP = 320;
inline constexpr int COMMAND_FUNCTION = 350; // a callable, called without arguments
inline constexpr int COMMAND_SIGNAL = 360;   // code, values... or one code text

inline constexpr int REALTIME_RESET = 1000;
inline constexpr int REALTIME_PAUSE = 1010;
inline constexpr int REALTIME_RESUME = 1020;
inline constexpr int REALTIME_STATUS = 1030;
inline constexpr int REALTIME_SAFETY_DOOR = 1040;
inline constexpr int REALTIME_JOG_CANCEL = 1050;
inline constexpr int REALTIME_SPEED_PERCENT = 1060;
inline constexpr int REALTIME_SPEED = 1061;
inline constexpr int REALTIME_RAPID_PERCENT = 1070;
inline constexpr int REALTIME_RAPID = 1071;
inline constexpr int REALTIME_POWER_PERCENT = 1080;
inline constexpr int REALTIME_POWER = 1081;
inline constexpr int REALTIME_OVERSCAN = 1091;
inline constexpr int REALTIME_LASER_DISABLE = 1100;
inline constexpr int REALTIME_LASER_ENABLE = 1101;
inline constexpr int REALTIME_FLOOD_COOLANT = 1210;
inline constexpr int REALTIME_MIST_COOLANT = 1220;

// What a command carries besides its code.
enum class CommandShape {
    None,           // nothing
    Point,          // x, y
    Number,         // one number
    OptionalNumber, // one number or nothing
    NoneOrPoint,    // nothing, or x, y
    Four,           // four values
    Object,         // one object (path, raster plotter)
    Callable,       // one function
    Signal,         // a code text, then any values
    Any,            // realtime values, passed on as they are
};

struct CommandInfo {
    std::string_view name;
    int code;
    CommandShape shape;
};

// A spooled command: a number alone (bare) or the number with its values.
struct Command {
    int code = 0;
    std::vector<Value> args;
    bool bare = true;

    Command() = default;
    explicit Command(int c)
        : code(c) {}
    Command(int c, std::vector<Value> values)
        : code(c)
        , args(std::move(values))
        , bare(false) {}
};

// The 34 spooled names and 17 realtime names, in code order.
std::span<const CommandInfo> command_table();
std::span<const CommandInfo> realtime_table();

// The name of a code, for the trace and listings: the first name listed for a shared code
// (203 is "COMMAND_SET_PPI"); "UNKNOWN_COMMAND_<n>" for a code that is not in either table.
std::string command_name(int code);
std::optional<CommandShape> command_shape(int code);
// Whether the values fit the code's shape (an unknown code fits nothing).
bool command_args_fit(const Command& command);
// "COMMAND_MOVE(10, 20)" or "COMMAND_LASER_ON" for a bare command.
std::string command_text(const Command& command);

} // namespace vantrel
