// Commands that move the head and drive the laser: move, move_absolute, move_relative, home,
// lock, unlock, +laser, -laser, laser, the jog steps (right, left, up, down, jog), speed, power,
// acceleration, pulse, trace_hull and trace_quick. Motion reaches the device only as spooled jobs; nothing here waits.
#include "console/console.h"
#include "console/parsers.h"
#include "kernel/commands.h"
#include "kernel/device.h"
#include "kernel/elements/element.h"
#include "kernel/elements/elemental.h"
#include "kernel/interpreter.h"
#include "kernel/spool_job.h"
#include "kernel/spooler.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>
#include "platform/geom/hull.h"

namespace vantrel::console {
namespace {

// The device's spooler, or an answer saying there is none.
Spooler* spooler_of(CommandContext& ctx) {
    // When there is no spooler, this answers the user but still returns the null pointer, so
    // callers only test for null and stop.
    if (!ctx.spooler)
        ctx.out("Device has no spooler.");
    return ctx.spooler.get();
}

// Same pattern as spooler_of: answer once, return null, and the caller returns without a further
// message.
Interpreter* interpreter_of(CommandContext& ctx) {
    if (!ctx.interpreter)
        ctx.out("Device has no interpreter.");
    return ctx.interpreter.get();
}

// The whole word must parse. "1.5x" stops at 'x', so ptr is not end and the word is refused. Words
// that from_chars reads as infinity or NaN are refused by the isfinite check, so such values never
// reach a speed or a pulse time.
std::optional<double> read_real(std::string_view word) {
    double value = 0.0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || word.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Integers only. "2.5" stops at the '.', so it is refused instead of being cut to 2.
std::optional<std::int64_t> read_whole(std::string_view word) {
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || word.empty())
        return std::nullopt;
    return value;
}

void move_command(CommandContext& ctx, Arguments args) {
    Spooler* spooler = spooler_of(ctx);
    if (!spooler)
        return;
    // Exactly an x and a y are needed. Units are left to the console's position parsers.
    if (args.size() != 2)
        return ctx.out("Syntax Error");
    // One handler serves move, move_absolute and move_relative. Only move_relative takes the
    // relative path; the other two are absolute.
    auto job = ctx.command == "move_relative"
                   ? ctx.console.execute_relative_position(args[0], args[1], ctx.out)
                   : ctx.console.execute_absolute_position(args[0], args[1], ctx.out);
    // The move is only accepted when the spooler is idle. It is never queued behind running work.
    if (!spooler->job_if_idle(std::move(job)))
        ctx.out("Busy Error");
}

void home_command(CommandContext& ctx, Arguments args) {
    Spooler* spooler = spooler_of(ctx);
    if (!spooler)
        return;
    // With no arguments, this is a plain home command with no position.
    if (args.empty())
        return spooler->job(COMMAND_HOME);
    // Lengths are converted to device units and cut toward zero. A missing y defaults to 0.
    auto x = static_cast<std::int64_t>(ctx.length_x(args[0]));
    std::int64_t y = args.size() > 1 ? static_cast<std::int64_t>(ctx.length_y(args[1])) : 0;
    spooler->job(COMMAND_HOME, x, y);
}

// A command that spools one bare command code.
Handler bare(int code) {
    // The code is captured by value, so each registered command keeps its own code. Arguments are
    // ignored.
    return [code](CommandContext& ctx, Arguments) {
        if (Spooler* spooler = spooler_of(ctx))
            spooler->job(code);
    };
}

void laser_command(CommandContext& ctx, Arguments args) {
    // Needs a spooler, although only the console's laser flag is changed here.
    if (!spooler_of(ctx))
        return;
    // Words other than on or off leave the flag as it was. The current state is always reported.
    if (!args.empty()) {
        const std::string word = ascii_lower(args[0]);
        if (word == "on")
            ctx.console.set_laser_on(true);
        else if (word == "off")
            ctx.console.set_laser_on(false);
    }
    ctx.out(ctx.console.laser_on() ? "Laser is on." : "Laser is off.");
}

void step_command(CommandContext& ctx, Arguments args) {
    if (!spooler_of(ctx))
        return;
    if (args.size() != 1)
        return ctx.out("Syntax Error");
    // Steps add to the pending jog offset, so several steps made before a jog runs are summed.
    auto offset = ctx.console.jog_offset();
    // right adds to x and left subtracts from x. down adds to y, and the remaining word, up,
    // subtracts from y.
    if (ctx.command == "right")
        offset.dx += ctx.length_x(args[0]);
    else if (ctx.command == "left")
        offset.dx -= ctx.length_x(args[0]);
    else if (ctx.command == "down")
        offset.dy += ctx.length_y(args[0]);
    else
        offset.dy -= ctx.length_y(args[0]);
    // The pending offset is cut to whole units when the jog runs.
    if (!(std::abs(offset.dx) < LENGTH_LIMIT && std::abs(offset.dy) < LENGTH_LIMIT))
        return ctx.out(fmt::format("'{}' takes the jog out of range: not moved", args[0]));
    // The offset is only stored after the range check, so a refused step leaves the earlier offset
    // whole.
    ctx.console.set_jog_offset(offset);
    // The move itself happens later, when the queued jog command runs.
    ctx.console.queue_command("jog");
}

void jog_command(CommandContext& ctx, Arguments) {
    Spooler* spooler = spooler_of(ctx);
    if (!spooler)
        return;
    auto offset = ctx.console.jog_offset();
    // Fractions wait for later steps, so slow steps still add up to a move.
    const double ix = std::trunc(offset.dx);
    const double iy = std::trunc(offset.dy);
    // If both parts are under one unit, nothing moves and nothing is said.
    if (ix == 0.0 && iy == 0.0)
        return;
    const auto wx = static_cast<std::int64_t>(ix);
    const auto wy = static_cast<std::int64_t>(iy);
    auto job = ctx.console.execute_relative_position(fmt::format("{}", wx), fmt::format("{}", wy),
                                                     ctx.out);
    // When the spooler is busy, this returns before the offset is reduced. The whole offset stays
    // pending for a later jog.
    if (!spooler->job_if_idle(std::move(job)))
        return ctx.out("Busy Error");
    ctx.out(fmt::format("Position moved: {} {}", wx, wy));
    // Only the amount that was spooled is removed; the fractions stay.
    offset.dx -= ix;
    offset.dy -= iy;
    ctx.console.set_jog_offset(offset);
}

void speed_command(CommandContext& ctx, Arguments args) {
    Interpreter* interpreter = interpreter_of(ctx);
    if (!interpreter)
        return;
    if (!args.empty()) {
        bool relative = false;
        std::string_view word = args[0];
        // "inc" makes the change relative, and the value is then read from the second word. A
        // missing second word gives an empty word, which read_real refuses.
        if (ascii_lower(word) == "inc") {
            relative = true;
            word = args.size() > 1 ? std::string_view(args[1]) : std::string_view();
        }
        // A trailing '%' makes the value a percentage of the current speed.
        const bool percent = !word.empty() && word.back() == '%';
        if (percent)
            word.remove_suffix(1);
        const auto value = read_real(word);
        if (!value)
            return ctx.out("Not a valid speed or percent.");
        const double current = interpreter->speed.load();
        double speed = *value;
        // Worked with a current speed of 100: "inc 10%" gives 110, "inc 5" gives 105, "50%" gives
        // 50, and "20" gives 20.
        if (percent && relative)
            speed = current + current * *value / 100.0;
        else if (relative)
            speed = current + *value;
        else if (percent)
            speed = current * *value / 100.0;
        interpreter->set_speed(speed);
    }
    // Always reports the speed the interpreter holds after the change.
    ctx.out(fmt::format("Speed set at: {:f} mm/s", interpreter->speed.load()));
}

void power_command(CommandContext& ctx, Arguments args) {
    Interpreter* interpreter = interpreter_of(ctx);
    if (!interpreter)
        return;
    // With no argument, the power is reported as a whole number.
    if (args.empty())
        return ctx.out(fmt::format("Power set at: {} pulses per inch",
                                   static_cast<std::int64_t>(interpreter->power.load())));
    // Only whole numbers are taken. Anything else leaves the power unchanged and says so.
    if (auto value = read_whole(args[0]))
        interpreter->set_power(static_cast<double>(*value));
    else
        ctx.out(fmt::format("'{}' is not a whole number: the power stays at {}", args[0],
                            static_cast<std::int64_t>(interpreter->power.load())));
}

void acceleration_command(CommandContext& ctx, Arguments args) {
    Interpreter* interpreter = interpreter_of(ctx);
    if (!interpreter)
        return;
    if (!args.empty()) {
        auto value = read_whole(args[0]);
        if (!value)
            return ctx.out("Invalid Acceleration [1-4].");
        // Values 1 to 4 set the acceleration. Any other whole number, such as 0 or 9, clears it
        // back to the default.
        if (*value >= 1 && *value <= 4)
            interpreter->set_acceleration(*value);
        else
            interpreter->set_acceleration(std::nullopt);
    }
    // An unset optional means the default. Otherwise the set level is shown.
    if (!interpreter->acceleration)
        return ctx.out("Acceleration is set to default.");
    ctx.out(fmt::format("Acceleration: {}", *interpreter->acceleration));
}

void pulse_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("Must specify a pulse time in milliseconds.");
    const auto millis = read_real(args[0]);
    // A negative time would fire nothing sensible; it is refused like a word.
    if (!millis || *millis < 0.0)
        return ctx.out(fmt::format("\"{}\" not a valid pulse time in milliseconds", args[0]));
    // Example: "pulse 1500" gives 1.5 seconds, which passes the 1-second limit.
    const double seconds = *millis / 1000.0;
    // Longer pulses are warned about. They go on only if a second word is accepted as an override.
    if (seconds > 1.0) {
        ctx.out("Exceeds 1 second limit to fire a standing laser.");
        if (args.size() < 2 || !ctx.console.pulse_override_accepts(args[1]))
            return;
    }
    // The pulse fires on the console's own machine, whichever device is active.
    Device* own = ctx.console.device();
    // The spooler is looked up on the console's own device, so ctx.spooler, which belongs to the
    // active device, is not used here.
    auto spooler = own ? own->find_as<Spooler>("module", SPOOLER_INSTANCE) : nullptr;
    if (!spooler)
        return ctx.out("Device has no spooler.");
    auto job = std::make_shared<FunctionJob>("pulse", [seconds] {
        // Waits until earlier motion has finished, fires the laser, waits the given seconds, and
        // turns it off.
        return make_stream(std::vector<Command>{
            Command(COMMAND_WAIT_FINISH), Command(COMMAND_LASER_ON),
            Command(COMMAND_WAIT, {Value(seconds)}), Command(COMMAND_LASER_OFF)});
    });
    // Busy spoolers refuse the pulse; it is never queued.
    if (!spooler->job_if_idle(std::move(job)))
        return ctx.out("Pulse laser failed: Busy");
    ctx.out(fmt::format("Pulse laser for {:f} milliseconds", *millis));
}

// Trace jobs keep real coordinates: the head follows the outline, not a rounded copy of it.
SpoolJobPtr trace_job(std::string name, bool wait_first, const std::vector<geom::Point>& tour) {
    std::vector<Command> commands;
    // An optional wait lets earlier spooled work finish before the head starts moving.
    if (wait_first)
        commands.emplace_back(COMMAND_WAIT_FINISH);
    // Rapid mode, then one move for each point of the tour in order.
    commands.emplace_back(COMMAND_MODE_RAPID);
    for (const auto& p : tour)
        commands.emplace_back(COMMAND_MOVE, std::vector<Value>{Value(p.x), Value(p.y)});
    // The command list is copied into the lambda, so the job owns its data after the caller's
    // vector is gone.
    return std::make_shared<FunctionJob>(std::move(name), [commands] {
        return make_stream(commands);
    });
}

// The defining points of the emphasized paths (ends and control points, through the matrix)
// and the corners of the emphasized images.
std::vector<geom::Point> hull_points(const elements::Elemental& store) {
    std::vector<geom::Point> points;
    // Only emphasized elements count. Paths are taken first; image corners are used only when the
    // element has no path.
    for (const auto& element : store.elems(elements::ItemFilter{.emphasized = true})) {
        if (const geom::Path* path = element->path()) {
            // Each point is mapped through the element's matrix, so the hull is in design
            // coordinates.
            auto add = [&](geom::Point p) { points.push_back(element->matrix.apply(p)); };
            for (const auto& segment : path->segments()) {
                std::visit(
                    [&](const auto& s) {
                        // The segment types differ, so members are tested at compile time. A
                        // single control point, two control points, and an end reached as a method
                        // or as a member are each added when present.
                        if constexpr (requires { s.control; })
                            add(s.control);
                        if constexpr (requires { s.control1; }) {
                            add(s.control1);
                            add(s.control2);
                        }
                        if constexpr (requires { s.end(); })
                            add(s.end());
                        else
                            add(s.end);
                    },
                    segment);
            }
        } else if (element->is_image()) {
            // Images add the four corners of their bounding box. An image with no box adds
            // nothing.
            if (auto box = element->corners_bbox()) {
                points.push_back({box->min_x, box->min_y});
                points.push_back({box->max_x, box->min_y});
                points.push_back({box->max_x, box->max_y});
                points.push_back({box->min_x, box->max_y});
            }
        }
    }
    return points;
}

void trace_hull_command(CommandContext& ctx, Arguments) {
    Spooler* spooler = spooler_of(ctx);
    if (!spooler)
        return;
    std::vector<geom::Point> tour;
    // With no store, or nothing emphasized, the tour stays empty and the trace is refused.
    if (ctx.elements)
        tour = geom::convex_hull(hull_points(*ctx.elements));
    if (tour.empty())
        return ctx.out("No elements bounds to trace.");
    // Repeating the first point closes the outline.
    tour.push_back(tour.front());
    // Waits for earlier work before tracing.
    spooler->job(trace_job("trace_hull", true, tour));
}

void trace_quick_command(CommandContext& ctx, Arguments) {
    Spooler* spooler = spooler_of(ctx);
    if (!spooler)
        return;
    // Uses the store's whole bounds, not only emphasized elements, and traces their rectangle.
    std::optional<elements::Bounds> bounds;
    if (ctx.elements)
        bounds = ctx.elements->bounds();
    if (!bounds)
        return ctx.out("No elements bounds to trace.");
    const auto [x0, y0, x1, y1] = *bounds;
    // The rectangle is closed by returning to (x0, y0). This trace does not wait for earlier work.
    spooler->job(trace_job("trace_quick", false, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}));
}

} // namespace

void register_motion_commands(CommandTable& table) {
    // move_command branches on ctx.command, so the three names share one handler.
    table.add("move", move_command);
    table.add("move_absolute", move_command);
    table.add("move_relative", move_command);
    table.add("home", home_command);
    table.add("lock", bare(COMMAND_LOCK));
    table.add("unlock", bare(COMMAND_UNLOCK));
    table.add("+laser", bare(COMMAND_LASER_ON));
    table.add("-laser", bare(COMMAND_LASER_OFF));
    table.add("laser", laser_command);
    // step_command reads the direction from ctx.command, so the four words share it.
    for (const char* word : {"right", "left", "up", "down"})
        table.add(word, step_command);
    table.add("jog", jog_command);
    table.add("speed", speed_command);
    table.add("power", power_command);
    table.add("acceleration", acceleration_command);
    table.add("pulse", pulse_command);
    table.add("trace_hull", trace_hull_command);
    table.add("trace_quick", trace_quick_command);
}

} // namespace vantrel::console
