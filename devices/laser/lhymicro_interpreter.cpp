/*
 * Turns motion, cut and raster commands into the letter stream of LHYMICRO-GL boards and writes it
 * to the device's pipe, keeping the head position in whole steps and the board's current direction
 * in property bits. Three modes order the stream: rapid moves are framed by "I" and "S1P"; program
 * mode is entered through the finished state by the speed code, "N", the declared directions and
 * "S1E"; and each mode change writes its own closing letters, so callers go through the
 * ensure_*_mode methods rather than set the mode. Path and raster jobs become a step generator in
 * plot_, which tick and execute drain one step at a time while the pipe's buffer limit allows. The
 * plot is dropped when a reset from another thread raises drop_plot_ or when the controller's
 * failure count grows. Each step becomes a direction letter, a distance from lhymicro_distance, or
 * an angle move through goto_octent.
 */
#include "devices/laser/lhymicro_interpreter.h"

#include "devices/laser/laser_settings.h"
#include "devices/laser/laser_speed.h"
#include "devices/laser/lhystudio_controller.h"
#include "devices/laser/unit_steps.h"
#include "devices/link/board_codes.h"
#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "kernel/interpreter_settings.h"
#include "kernel/spooler.h"
#include "planning/plot_objects.h"
#include "planning/point_filters.h"
#include "platform/geom/scene_units.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace vantrel::laser {
namespace {

using planning::PlotPoint;

// Rounds under the current floating-point rounding mode, which by default is to nearest with
// halves to even, so 2.5 gives 2 and 3.5 gives 4.
std::int64_t whole(double v) {
    return static_cast<std::int64_t>(std::nearbyint(v));
}

// An integer value is returned as it is. A non-boolean real that is finite and below 9.2e18 in
// size, which keeps the cast inside the int64 range, is truncated toward zero, so -2.7 gives -2.
// Anything else gives nothing, and the caller keeps its default.
std::optional<std::int64_t> whole_number(const Value& v) {
    if (v.is_int())
        return v.as_int();
    if (auto r = v.to_real(); r && !v.is_bool() && std::isfinite(*r) && std::fabs(*r) < 9.2e18)
        return static_cast<std::int64_t>(std::trunc(*r));
    return std::nullopt;
}

// Converts raster points to plot points, carrying each point's value on as the step's flag.
Generator<PlotPoint> raster_points(Generator<planning::RasterPoint> raster) {
    while (auto p = raster.next())
        co_yield PlotPoint{static_cast<double>(p->x), static_cast<double>(p->y),
                           static_cast<int>(p->value)};
}

} // namespace

// Encodes a distance in steps: each whole 255 is a 'z', and the rest below 255 is written as a
// three-digit number from 52 up, as '|' and a letter from 26 to 51, or as one letter 'a' to 'y'
// from 1 to 25. For 300 that is "z" then 45 as "|t"; 255 is just "z". Zero and negative distances
// give the empty string, so callers pass the magnitude.
std::string lhymicro_distance(std::int64_t v) {
    std::string out;
    if (v <= 0)
        return out;
    out.append(static_cast<std::size_t>(v / 255), 'z');
    v %= 255;
    if (v >= 52)
        out += fmt::format("{:03d}", v);
    else if (v >= 26)
        out += {'|', static_cast<char>('a' + (v - 26))};
    else if (v > 0)
        out.push_back(static_cast<char>('a' + v - 1));
    return out;
}

LhymicroInterpreter::LhymicroInterpreter(Device& opener, const OpenArgs& args)
    : Interpreter(opener, args) {
    // The device's process loop calls tick, which drives both plotting and the spool.
    process = [this] { tick(); };
}

void LhymicroInterpreter::initialize(Channel&) {
    Device& owner = *device();
    namespace s = settings;
    // The handles are cached here and read with get() at each use. The direction letters come from
    // three of them and are refreshed only by update_codes, which runs at start and through the
    // Update Codes control.
    swap_xy_ = s::swap_xy.on(owner);
    flip_x_ = s::flip_x.on(owner);
    flip_y_ = s::flip_y.on(owner);
    home_right_ = s::home_right.on(owner);
    home_bottom_ = s::home_bottom.on(owner);
    home_adjust_x_ = s::home_adjust_x.on(owner);
    home_adjust_y_ = s::home_adjust_y.on(owner);
    buffer_max_ = s::buffer_max.on(owner);
    buffer_limit_ = s::buffer_limit.on(owner);
    autolock_ = s::autolock.on(owner);
    board_ = s::board.on(owner);
    bed_width_ = s::bed_width.on(owner);
    bed_height_ = s::bed_height.on(owner);
    vantrel::settings::current_x.on(owner);
    vantrel::settings::current_y.on(owner);
    update_codes();
    // The start position comes from the owner's current position, rounded to whole steps, or 0
    // when that is not a number; the bounding box and the next and start points all begin there.
    x_ = whole(current_x().to_real().value_or(0));
    y_ = whole(current_y().to_real().value_or(0));
    next_x = start_x = min_x = max_x = x();
    next_y = start_y = min_y = max_y = y();
    // Failures reported before this point are taken as seen, so job_lost reacts only to new ones.
    if (auto* c = controller())
        failures_seen_ = c->failures();

    // The controls hold only a weak pointer: once the interpreter is gone, or the module is not
    // this class, a call does nothing rather than reach a dead object.
    std::weak_ptr<Module> weak = weak_from_this();
    auto control = [weak](void (LhymicroInterpreter::*fn)()) {
        return [weak, fn](std::span<const Value>) {
            if (auto self = std::dynamic_pointer_cast<LhymicroInterpreter>(weak.lock()))
                ((*self).*fn)();
        };
    };
    owner.control_instance_add("Realtime Pause_Resume", control(&LhymicroInterpreter::pause_resume));
    owner.control_instance_add("Realtime Pause", control(&LhymicroInterpreter::pause));
    owner.control_instance_add("Realtime Resume", control(&LhymicroInterpreter::resume));
    owner.control_instance_add("Update Codes", control(&LhymicroInterpreter::update_codes));
}

void LhymicroInterpreter::finalize(Channel&) {
    // Removes the same four controls that initialize registered; with no owner left there is
    // nothing to remove.
    if (Device* owner = device())
        for (const char* name :
             {"Realtime Pause_Resume", "Realtime Pause", "Realtime Resume", "Update Codes"})
            owner->control_instance_remove(name);
}

LhystudioController* LhymicroInterpreter::controller() const {
    // Null when the pipe is absent or is not an LhystudioController; callers check for this before
    // using failure counts or abort_queue.
    return dynamic_cast<LhystudioController*>(pipe().get());
}

// --- position and bits ---

void LhymicroInterpreter::place(std::int64_t nx, std::int64_t ny) {
    // Updates only the step position and the device's current position; bounds and the position
    // signal are left to callers.
    x_ = nx;
    y_ = ny;
    set_current_position(static_cast<double>(nx), static_cast<double>(ny));
}

void LhymicroInterpreter::set_position(double nx, double ny) {
    place(whole(nx), whole(ny));
}

void LhymicroInterpreter::signal_position(std::int64_t old_x, std::int64_t old_y) {
    // The arguments are the new position, then the old one.
    if (Device* owner = device())
        owner->signal(LHYMICRO_POSITION_SIGNAL,
                      {Value(x()), Value(y()), Value(old_x), Value(old_y)});
}

void LhymicroInterpreter::check_bounds() {
    min_x = std::min(min_x, x());
    min_y = std::min(min_y, y());
    max_x = std::max(max_x, x());
    max_y = std::max(max_y, y());
}

bool LhymicroInterpreter::is_left() const {
    // Each single-axis test requires exactly one of the X and Y flags, so after a diagonal move,
    // which sets both, all four tests are false.
    return is_prop(link::DIRECTION_FLAG_X) && !is_prop(link::DIRECTION_FLAG_Y) &&
           is_prop(link::DIRECTION_FLAG_LEFT);
}
bool LhymicroInterpreter::is_right() const {
    return is_prop(link::DIRECTION_FLAG_X) && !is_prop(link::DIRECTION_FLAG_Y) &&
           !is_prop(link::DIRECTION_FLAG_LEFT);
}
bool LhymicroInterpreter::is_top() const {
    return is_prop(link::DIRECTION_FLAG_Y) && !is_prop(link::DIRECTION_FLAG_X) &&
           is_prop(link::DIRECTION_FLAG_TOP);
}
bool LhymicroInterpreter::is_bottom() const {
    return is_prop(link::DIRECTION_FLAG_Y) && !is_prop(link::DIRECTION_FLAG_X) &&
           !is_prop(link::DIRECTION_FLAG_TOP);
}
void LhymicroInterpreter::set_left() {
    // Setting an axis direction clears the other axis flag but keeps the other axis's sign bit, so
    // a later declaration still gives the right letter for that axis.
    set_prop(link::DIRECTION_FLAG_X | link::DIRECTION_FLAG_LEFT);
    unset_prop(link::DIRECTION_FLAG_Y);
}
void LhymicroInterpreter::set_right() {
    set_prop(link::DIRECTION_FLAG_X);
    unset_prop(link::DIRECTION_FLAG_Y | link::DIRECTION_FLAG_LEFT);
}
void LhymicroInterpreter::set_top() {
    set_prop(link::DIRECTION_FLAG_Y | link::DIRECTION_FLAG_TOP);
    unset_prop(link::DIRECTION_FLAG_X);
}
void LhymicroInterpreter::set_bottom() {
    set_prop(link::DIRECTION_FLAG_Y);
    unset_prop(link::DIRECTION_FLAG_X | link::DIRECTION_FLAG_TOP);
}

void LhymicroInterpreter::set_start_bits() {
    // Records the axis that program mode started on; when the X flag is not set, including when
    // neither flag is, Y is taken.
    if (is_prop(link::DIRECTION_FLAG_X)) {
        set_prop(link::DIRECTION_START_X);
        unset_prop(link::DIRECTION_START_Y);
    } else {
        set_prop(link::DIRECTION_START_Y);
        unset_prop(link::DIRECTION_START_X);
    }
}

void LhymicroInterpreter::update_codes() {
    // The four letters depend on the swap and flip settings, so every direction letter written
    // goes through these members rather than fixed characters.
    const auto letters = link::direction_letters(swap_xy_.get(), flip_x_.get(), flip_y_.get());
    CODE_RIGHT = letters.right;
    CODE_LEFT = letters.left;
    CODE_TOP = letters.top;
    CODE_BOTTOM = letters.bottom;
}

std::string LhymicroInterpreter::code_declare_directions() const {
    const std::string& xl = is_prop(link::DIRECTION_FLAG_LEFT) ? CODE_LEFT : CODE_RIGHT;
    const std::string& yl = is_prop(link::DIRECTION_FLAG_TOP) ? CODE_TOP : CODE_BOTTOM;
    // The letter of the current axis goes last: with X set the y letter comes first, otherwise the
    // x letter does.
    return is_prop(link::DIRECTION_FLAG_X) ? yl + xl : xl + yl;
}

void LhymicroInterpreter::write(std::string_view text) {
    // Empty text and a missing pipe both write nothing.
    if (!text.empty())
        if (const auto& out = pipe())
            out->write(text);
}

// --- moves ---

void LhymicroInterpreter::axis_move(std::int64_t nx, std::int64_t ny, bool declared,
                                    const std::string& letter, void (LhymicroInterpreter::*declare)(),
                                    std::int64_t distance) {
    // The position is updated before any letter is written, and the flags are set only when the
    // letter is written.
    place(nx, ny);
    // Outside program mode the board forgets the direction: the letter is always written.
    if (!declared || mode.load() != INTERPRETER_STATE_PROGRAM) {
        write(letter);
        (this->*declare)();
    }
    // A zero distance writes the direction letter only and leaves the bounds as they were.
    if (distance != 0) {
        write(lhymicro_distance(distance));
        check_bounds();
    }
}

void LhymicroInterpreter::move_right(std::int64_t dx) {
    // Callers pass a positive dx here; move_left and move_top use the magnitude, so either sign
    // moves them the same way.
    axis_move(x() + dx, y(), is_right(), CODE_RIGHT, &LhymicroInterpreter::set_right,
              std::llabs(dx));
}

void LhymicroInterpreter::move_left(std::int64_t dx) {
    axis_move(x() - std::llabs(dx), y(), is_left(), CODE_LEFT, &LhymicroInterpreter::set_left,
              std::llabs(dx));
}

void LhymicroInterpreter::move_bottom(std::int64_t dy) {
    axis_move(x(), y() + dy, is_bottom(), CODE_BOTTOM, &LhymicroInterpreter::set_bottom,
              std::llabs(dy));
}

void LhymicroInterpreter::move_top(std::int64_t dy) {
    axis_move(x(), y() - std::llabs(dy), is_top(), CODE_TOP, &LhymicroInterpreter::set_top,
              std::llabs(dy));
}

void LhymicroInterpreter::goto_x(std::int64_t dx) {
    // With dx zero, the current x letter is written again without moving or changing any flag.
    if (dx > 0)
        move_right(dx);
    else if (dx < 0)
        move_left(dx);
    else
        write(is_prop(link::DIRECTION_FLAG_LEFT) ? CODE_LEFT : CODE_RIGHT);
}

void LhymicroInterpreter::goto_y(std::int64_t dy) {
    if (dy > 0)
        move_bottom(dy);
    else if (dy < 0)
        move_top(dy);
    else
        write(is_prop(link::DIRECTION_FLAG_TOP) ? CODE_TOP : CODE_BOTTOM);
}

void LhymicroInterpreter::goto_angle(std::int64_t dx, std::int64_t dy) {
    // Only 45-degree moves fit the angle code; anything else throws ValueError.
    if (std::llabs(dx) != std::llabs(dy))
        throw ValueError("abs(dx) must equal abs(dy)");
    // Both axis flags are set, which the single-axis tests read as neither axis; only a direction
    // that changes gets its letter.
    set_prop(link::DIRECTION_FLAG_X | link::DIRECTION_FLAG_Y);
    if (dx > 0) {
        if (is_prop(link::DIRECTION_FLAG_LEFT)) {
            write(CODE_RIGHT);
            unset_prop(link::DIRECTION_FLAG_LEFT);
        }
    } else if (!is_prop(link::DIRECTION_FLAG_LEFT)) {
        write(CODE_LEFT);
        set_prop(link::DIRECTION_FLAG_LEFT);
    }
    if (dy > 0) {
        if (is_prop(link::DIRECTION_FLAG_TOP)) {
            write(CODE_BOTTOM);
            unset_prop(link::DIRECTION_FLAG_TOP);
        }
    } else if (!is_prop(link::DIRECTION_FLAG_TOP)) {
        write(CODE_TOP);
        set_prop(link::DIRECTION_FLAG_TOP);
    }
    place(x() + dx, y() + dy);
    check_bounds();
    // One distance serves both axes, since |dx| equals |dy|: a move of (3, -3) writes the angle
    // letter, then "c".
    write(CODE_ANGLE + lhymicro_distance(std::llabs(dy)));
}

void LhymicroInterpreter::goto_octent(std::int64_t dx, std::int64_t dy, bool on) {
    // The laser letter is written before the move, so the step is cut or travelled as flagged.
    switch_laser(on);
    // A step that goes nowhere (a raster row already changed by the board) only switches.
    if (dx == 0 && dy == 0)
        return;
    // A step is expected to move on one axis or diagonally; when both parts are nonzero and
    // unequal, only dx is used.
    if (std::llabs(dx) == std::llabs(dy))
        goto_angle(dx, dy);
    else if (dx != 0)
        goto_x(dx);
    else
        goto_y(dy);
    // The old position is recovered from the delta, because place has already moved the head.
    signal_position(x() - dx, y() - dy);
}

void LhymicroInterpreter::goto_octent_abs(std::int64_t tx, std::int64_t ty, bool on) {
    goto_octent(tx - x(), ty - y(), on);
}

// --- laser and modes ---

bool LhymicroInterpreter::switch_laser(bool on) {
    // Returns whether a letter was written; an unchanged state writes nothing.
    if (laser.load() == on)
        return false;
    const std::string& letter = on ? CODE_LASER_ON : CODE_LASER_OFF;
    // Rapid mode frames the switch as its own command, ending in "S1P" and, unless the rail
    // autolocks, "IS2P". Program mode takes the bare letter, and in the finished state the letter
    // is followed by "N".
    switch (mode.load()) {
    case INTERPRETER_STATE_RAPID:
        write("I");
        write(letter);
        write("S1P\n");
        if (!autolock_.get())
            write("IS2P\n");
        break;
    case INTERPRETER_STATE_PROGRAM:
        write(letter);
        break;
    default:
        write(letter);
        write("N");
        break;
    }
    laser = on;
    return true;
}

std::string LhymicroInterpreter::speed_code() const {
    // The limit and low-speed fixes are always on and speeds are never fixed; the raster step, 0
    // when unset, selects a vector or a raster code.
    SpeedOptions options;
    options.board = board_.get();
    options.d_ratio = d_ratio;
    if (acceleration)
        options.acceleration = static_cast<int>(*acceleration);
    options.fix_limit = true;
    options.fix_lows = true;
    options.fix_speeds = false;
    options.raster_horizontal = true;
    return LaserSpeed::get_code_from_speed(speed.load(), RasterStep{raster_step.value_or(0)},
                                           options);
}

void LhymicroInterpreter::ensure_rapid_mode() {
    const int m = mode.load();
    if (m == INTERPRETER_STATE_RAPID)
        return;
    // From the finished state only the rapid trailer is written. From program mode, or any other
    // state, "FNSE-" ends the program, and the laser and direction state are cleared.
    if (m == INTERPRETER_STATE_FINISH) {
        write("S1P\n");
        if (!autolock_.get())
            write("IS2P\n");
    } else {
        write("FNSE-\n");
        laser = false;
        properties = 0;
    }
    change_mode(INTERPRETER_STATE_RAPID);
}

void LhymicroInterpreter::ensure_finished_mode() {
    const int m = mode.load();
    if (m == INTERPRETER_STATE_FINISH)
        return;
    // Leaving program mode with "@NSE" clears the laser and direction bits; from rapid, only "I"
    // is written.
    if (m == INTERPRETER_STATE_PROGRAM) {
        write("@NSE");
        laser = false;
        properties = 0;
    } else {
        write("I");
    }
    change_mode(INTERPRETER_STATE_FINISH);
}

void LhymicroInterpreter::ensure_program_mode(int direction) {
    if (mode.load() == INTERPRETER_STATE_PROGRAM)
        return;
    // Program mode is always entered from the finished state, and the stream is the finish
    // letters, the speed code, "N", the directions, then "S1E". Direction 1 to 4 picks top, right,
    // bottom or left; any other value keeps the current flags.
    ensure_finished_mode();
    write(speed_code());
    write("N");
    switch (direction) {
    case 1:
        set_top();
        break;
    case 2:
        set_right();
        break;
    case 3:
        set_bottom();
        break;
    case 4:
        set_left();
        break;
    default:
        break;
    }
    set_start_bits();
    declare_directions();
    write("S1E");
    change_mode(INTERPRETER_STATE_PROGRAM);
}

void LhymicroInterpreter::fly_switch_speed(std::int64_t dx, std::int64_t dy) {
    // Changes speed without leaving the job: "@NSE" ends the program, and the optional move is
    // written between the speed code and "N". While the mode is silently rapid, each move writes
    // its direction letter.
    write("@NSE");
    set_mode_silently(INTERPRETER_STATE_RAPID);
    write(speed_code());
    if (dx != 0)
        goto_x(dx);
    if (dy != 0)
        goto_y(dy);
    write("N");
    set_start_bits();
    declare_directions();
    write("S1E");
    set_mode_silently(INTERPRETER_STATE_PROGRAM);
}

void LhymicroInterpreter::set_speed(double value) {
    // The new value is stored in any mode. Only in program mode is it sent at once; otherwise
    // speed_code picks it up at the next entry into program mode.
    const bool changed = speed.exchange(value) != value;
    if (changed && mode.load() == INTERPRETER_STATE_PROGRAM)
        fly_switch_speed();
}

void LhymicroInterpreter::set_d_ratio(std::optional<double> value) {
    const bool changed = d_ratio != value;
    d_ratio = value;
    if (changed && mode.load() == INTERPRETER_STATE_PROGRAM)
        fly_switch_speed();
}

void LhymicroInterpreter::set_acceleration(std::optional<std::int64_t> value) {
    const bool changed = acceleration != value;
    acceleration = value;
    if (changed && mode.load() == INTERPRETER_STATE_PROGRAM)
        fly_switch_speed();
}

void LhymicroInterpreter::set_step(std::optional<std::int64_t> value) {
    // A new raster step mid-program rewrites the speed code, because the code carries the step,
    // and that switches between vector and raster codes.
    const bool changed = raster_step != value;
    raster_step = value;
    if (changed && mode.load() == INTERPRETER_STATE_PROGRAM)
        fly_switch_speed();
}

void LhymicroInterpreter::lock_rail() {
    // Rail commands go out only in rapid mode: "IS1P" locks the rail and "IS2P" unlocks it.
    ensure_rapid_mode();
    write("IS1P\n");
}

void LhymicroInterpreter::unlock_rail() {
    ensure_rapid_mode();
    write("IS2P\n");
}

// --- relative moves and jogs ---

void LhymicroInterpreter::goto_relative(double fdx, double fdy, bool cut) {
    // A zero move writes nothing and sends no position signal.
    if (fdx == 0 && fdy == 0)
        return;
    const std::int64_t dx = whole(fdx);
    const std::int64_t dy = whole(fdy);
    const std::int64_t old_x = x();
    const std::int64_t old_y = y();
    // Rapid moves write direction letters and distances directly, framed by "I" and the trailer;
    // in the finished state they are followed by "N".
    switch (mode.load()) {
    case INTERPRETER_STATE_RAPID:
        write("I");
        if (dx != 0)
            goto_x(dx);
        if (dy != 0)
            goto_y(dy);
        write("S1P\n");
        if (!autolock_.get())
            write("IS2P\n");
        break;
    case INTERPRETER_STATE_PROGRAM: {
        // In program mode the move is broken into unit steps from the origin, so the points are
        // relative and the groups start at 0, 0 to match. Each step, with repeats after rounding
        // skipped, becomes an octant move whose laser state follows the stream's flag, which
        // apply_ppi sets when cutting.
        auto steps = wrapped(unit_steps(0, 0, dx, dy), cut, 0, 0);
        std::int64_t lx = 0;
        std::int64_t ly = 0;
        while (auto p = steps.next()) {
            const std::int64_t px = whole(p->x);
            const std::int64_t py = whole(p->y);
            if (px == lx && py == ly)
                continue;
            goto_octent(px - lx, py - ly, p->flag != 0);
            lx = px;
            ly = py;
        }
        break;
    }
    default:
        if (dx != 0)
            goto_x(dx);
        if (dy != 0)
            goto_y(dy);
        write("N");
        break;
    }
    // The bounds and the signal cover the whole move, measured from the position before it.
    check_bounds();
    signal_position(old_x, old_y);
}

void LhymicroInterpreter::goto_absolute(double tx, double ty, bool cut) {
    // Absolute targets become deltas from the current whole-step position.
    goto_relative(tx - static_cast<double>(x()), ty - static_cast<double>(y()), cut);
}

void LhymicroInterpreter::move(double mx, double my) {
    if (is_relative.load())
        goto_relative(mx, my, false);
    else
        goto_absolute(mx, my, false);
}

void LhymicroInterpreter::cut(double cx, double cy) {
    if (is_relative.load())
        goto_relative(cx, cy, true);
    else
        goto_absolute(cx, cy, true);
}

// Absolute jog targets are turned into deltas here; every jog runs through jog_relative.
void LhymicroInterpreter::jog(double jx, double jy, int jog_mode, std::int64_t min_jog) {
    if (is_relative.load())
        jog_relative(jx, jy, jog_mode, min_jog);
    else
        jog_relative(jx - static_cast<double>(x()), jy - static_cast<double>(y()), jog_mode,
                     min_jog);
}

void LhymicroInterpreter::jog_relative(double fdx, double fdy, int jog_mode, std::int64_t min_jog,
                                       int direction) {
    // The laser is switched off before the threshold check, so even a jog too short to make still
    // switches it off.
    switch_laser(false);
    const std::int64_t dx = whole(fdx);
    const std::int64_t dy = whole(fdy);
    // A jog shorter than min_jog on both axes is skipped.
    if (std::llabs(dx) < min_jog && std::llabs(dy) < min_jog)
        return;
    // Mode 1 rewrites the speed code around the move. Mode 2 leaves program mode for a rapid move
    // and returns with the given direction. Any other mode moves inside the program without a new
    // speed code.
    if (jog_mode == 1) {
        fly_switch_speed(dx, dy);
        return;
    }
    if (jog_mode == 2) {
        ensure_rapid_mode();
        goto_relative(static_cast<double>(dx), static_cast<double>(dy), false);
        ensure_program_mode(direction);
        return;
    }
    // The mode is changed without a signal or letters, so the moves below write every direction
    // letter. On the start axis, a zero delta meets both conditions and writes both letters.
    set_mode_silently(INTERPRETER_STATE_RAPID);
    laser = false;
    if (is_prop(link::DIRECTION_START_X)) {
        if (!is_left() && dx >= 0)
            write(CODE_LEFT);
        if (!is_right() && dx <= 0)
            write(CODE_RIGHT);
    }
    if (is_prop(link::DIRECTION_START_Y)) {
        if (!is_top() && dy >= 0)
            write(CODE_TOP);
        if (!is_bottom() && dy <= 0)
            write(CODE_BOTTOM);
    }
    write("N");
    // The y move goes before the x move here, unlike the other move paths; "SE" and then the
    // declared directions resume the program.
    if (dy != 0)
        goto_y(dy);
    if (dx != 0)
        goto_x(dx);
    write("SE");
    declare_directions();
    set_mode_silently(INTERPRETER_STATE_PROGRAM);
}

void LhymicroInterpreter::home(std::span<const Value> values) {
    // The home corner is 0 on an axis unless homing is to the right or bottom; there it is the bed
    // size in mm times scene units per mm, truncated.
    const std::int64_t hx =
        home_right_.get() ? static_cast<std::int64_t>(std::trunc(
                                static_cast<double>(bed_width_.get()) * geom::SCENE_UNITS_PER_MM))
                          : 0;
    const std::int64_t hy =
        home_bottom_.get() ? static_cast<std::int64_t>(std::trunc(
                                 static_cast<double>(bed_height_.get()) * geom::SCENE_UNITS_PER_MM))
                           : 0;
    ensure_rapid_mode();
    // After "IPP" the head is taken to be at the home corner, with the laser and direction state
    // cleared.
    write("IPP\n");
    const std::int64_t old_x = x();
    const std::int64_t old_y = y();
    place(hx, hy);
    laser = false;
    properties = 0;
    std::int64_t ax = home_adjust_x_.get();
    std::int64_t ay = home_adjust_y_.get();
    // Adjustments given in values override the settings one by one; a value that is not a number
    // keeps the setting.
    if (!values.empty())
        ax = whole_number(values[0]).value_or(ax);
    if (values.size() > 1)
        ay = whole_number(values[1]).value_or(ay);
    // The head travels by the adjustment, and that point is then named the home position, so the
    // adjustment shifts where home lies rather than changing the coordinates.
    if (ax != 0 || ay != 0) {
        goto_relative(static_cast<double>(ax), static_cast<double>(ay), false);
        place(hx, hy);
    }
    // The mode is set directly, and the mode and position signals are sent by hand; the position
    // signal reports the jump from the old position to home.
    mode = INTERPRETER_STATE_RAPID;
    if (Device* owner = device()) {
        owner->signal(INTERPRETER_MODE_SIGNAL, {Value(INTERPRETER_STATE_RAPID)});
        owner->signal(LHYMICRO_POSITION_SIGNAL, {Value(hx), Value(hy), Value(old_x), Value(old_y)});
    }
}

// --- realtime ---

void LhymicroInterpreter::pause() {
    if (const auto& out = pipe())
        out->realtime_write(std::string_view("PN!\n"));
    is_paused = true;
}

void LhymicroInterpreter::resume() {
    if (const auto& out = pipe())
        out->realtime_write(std::string_view("PN&\n"));
    is_paused = false;
}

void LhymicroInterpreter::pause_resume() {
    if (is_paused.load())
        resume();
    else
        pause();
}

void LhymicroInterpreter::reset() {
    // The drop flag is raised first so the plotting thread discards its plot at its next check;
    // letters it writes after the queue is aborted here are aborted again by take_drop_request.
    drop_plot_ = true;
    Interpreter::reset();
    if (auto* c = controller())
        c->abort_queue();
    if (const auto& out = pipe())
        out->realtime_write(std::string_view("I*\n"));
    laser = false;
    properties = 0;
    change_mode(INTERPRETER_STATE_RAPID);
    is_paused = false;
}

void LhymicroInterpreter::abort() {
    // Written through the normal write path, unlike the realtime commands.
    write("I\n");
}

// --- plotting ---

double LhymicroInterpreter::current_ppi() const {
    // Pulses per thousand steps: 0 with the laser disabled, the power with pulse modulation, and
    // otherwise 1000, so every on step fires.
    if (!laser_enabled.load())
        return 0.0;
    return pulse_modulation ? power.load() : 1000.0;
}

Generator<PlotPoint> LhymicroInterpreter::apply_ppi(Generator<PlotPoint> stream) {
    // Off steps add nothing but keep the running total in pulse_total. With power 250, each on
    // step adds 250, so every fourth on step reaches 1000, fires, and drops the total back by
    // 1000.
    while (auto p = stream.next()) {
        // Read at every step: a power change counts from the next one.
        pulse_total += current_ppi() * (p->flag != 0 ? 1 : 0);
        if (pulse_total >= 1000.0) {
            pulse_total -= 1000.0;
            p->flag = 1;
        } else {
            p->flag = 0;
        }
        co_yield *p;
    }
}

Generator<PlotPoint> LhymicroInterpreter::wrapped(Generator<PlotPoint> steps, bool cutting,
                                                  std::int64_t sx, std::int64_t sy) {
    // Travel streams go through planning::off. Cuts get pulse spacing, then a shift when group
    // modulation is on, and both kinds are grouped from the start point sx, sy.
    Generator<PlotPoint> inner = cutting ? apply_ppi(std::move(steps)) : planning::off(std::move(steps));
    if (cutting && group_modulation.load())
        inner = planning::shift(std::move(inner));
    return planning::groups(static_cast<double>(sx), static_cast<double>(sy), std::move(inner));
}

void LhymicroInterpreter::plot_path(const ObjectPtr& object) {
    auto* plotted = dynamic_cast<const planning::PlotPath*>(object.get());
    // Anything but a non-empty path, or a path without a first point, is ignored.
    if (!plotted || plotted->path().empty())
        return;
    geom::Path path = plotted->path();
    auto first = path.first_point();
    if (!first)
        return;
    // The head first travels with the laser off to the path's start, in whatever mode is current;
    // the stepped points then start from there and are drained later by execute.
    switch_laser(false);
    goto_absolute(first->x, first->y, false);
    plot_ = wrapped(unit_step_stream(x(), y(), path_points(std::move(path))), true, x(), y());
}

void LhymicroInterpreter::plot_raster(const ObjectPtr& object) {
    auto* raster = dynamic_cast<const planning::PlotRaster*>(object.get());
    // A raster without shared data is ignored; its points go through singles before the usual
    // wrapping.
    if (!raster || !raster->shared())
        return;
    plot_ = wrapped(planning::singles(raster_points(raster->plotter().plot())), true, x(), y());
}

void LhymicroInterpreter::set_directions(bool left, bool top, bool x_dir, bool y_dir) {
    // Replaces every property bit, start bits included, with the four directions.
    properties = link::direction_bits(left, top, x_dir, y_dir);
}

void LhymicroInterpreter::h_switch() {
    // Reverses the x direction for the next raster row and moves the position one raster step
    // along y, toward the top when TOP is set. No distance is written, because the board makes
    // that step itself. The laser is marked off without a letter, so the next on step writes its
    // letter again.
    if (is_prop(link::DIRECTION_FLAG_LEFT)) {
        write(CODE_RIGHT);
        unset_prop(link::DIRECTION_FLAG_LEFT);
    } else {
        write(CODE_LEFT);
        set_prop(link::DIRECTION_FLAG_LEFT);
    }
    const std::int64_t step = raster_step.value_or(0);
    place(x(), is_prop(link::DIRECTION_FLAG_TOP) ? y() - step : y() + step);
    laser = false;
}

void LhymicroInterpreter::v_switch() {
    // The same as h_switch with the axes swapped, for rasters that run along y.
    if (is_prop(link::DIRECTION_FLAG_TOP)) {
        write(CODE_BOTTOM);
        unset_prop(link::DIRECTION_FLAG_TOP);
    } else {
        write(CODE_TOP);
        set_prop(link::DIRECTION_FLAG_TOP);
    }
    const std::int64_t step = raster_step.value_or(0);
    place(is_prop(link::DIRECTION_FLAG_LEFT) ? x() - step : x() + step, y());
    laser = false;
}

bool LhymicroInterpreter::job_lost() {
    auto* c = controller();
    // A missing controller or an unchanged failure count means the job goes on.
    if (!c || c->failures() == failures_seen_)
        return false;
    // The controller has reported the failure and dropped what it held; the rest of the
    // job would only wait for a board that is not there.
    failures_seen_ = c->failures();
    plot_ = {};
    Interpreter::reset();
    laser = false;
    properties = 0;
    change_mode(INTERPRETER_STATE_RAPID);
    return true;
}

bool LhymicroInterpreter::hold() {
    if (Interpreter::hold())
        return true;
    const auto& out = pipe();
    // Beyond the base hold, the loop holds when the buffer limit is on and more than buffer_max is
    // queued; a negative maximum is read as 0.
    return buffer_limit_.get() && out &&
           out->length() > static_cast<std::size_t>(std::max<std::int64_t>(0, buffer_max_.get()));
}

bool LhymicroInterpreter::take_drop_request() {
    // The exchange clears the flag, so each request is acted on once.
    if (!drop_plot_.exchange(false))
        return false;
    plot_ = {};
    // Letters this thread wrote between the reset's abort and here belong to the dropped job:
    // left queued, they would reach the board in front of the next one.
    if (auto* c = controller())
        c->abort_queue();
    return true;
}

void LhymicroInterpreter::tick() {
    // Drop requests and lost jobs are handled before any work, so a dropped plot is never resumed;
    // with no plot, the spool is processed.
    take_drop_request();
    if (job_lost())
        return;
    if (plot_.valid())
        execute();
    else
        process_spool();
}

void LhymicroInterpreter::execute() {
    // With the pipe full nothing is done; without a plot, the base class executes.
    if (hold())
        return;
    if (!plot_.valid()) {
        Interpreter::execute();
        return;
    }
    while (plot_.valid() && !hold()) {
        // A board that takes every letter at once never holds the loop: a reset from another
        // thread is looked for at every step.
        if (take_drop_request())
            break;
        std::optional<PlotPoint> p;
        try {
            p = plot_.next();
        } catch (...) {
            // A fault in the stream is not its end: the plot stops and the error goes on to
            // the scheduler's report, rather than a cut silently cut short.
            plot_ = {};
            throw;
        }
        // An exhausted stream ends the plot.
        if (!p) {
            plot_ = {};
            break;
        }
        // Each point is an absolute target in whole steps.
        const std::int64_t px = whole(p->x);
        const std::int64_t py = whole(p->y);
        const std::int64_t dx = px - x();
        const std::int64_t dy = py - y();
        const std::int64_t step = raster_step.value_or(0);
        // With a raster step set, a change of row across the scan axis is made by a direction
        // switch. On an x scan (X set, diagonals included) where dy is beyond one step, the excess
        // is travelled outside program mode, the scan axis is restored, program mode is
        // re-entered, and h_switch makes the last step. For dy = 10 and step 2, travelling 8 and
        // switching gives 10; going up, dy = -10 travels -8. When |dy| is at most the step, only
        // the switch is made.
        if (step != 0) {
            if (is_prop(link::DIRECTION_FLAG_X) && dy != 0) {
                if (std::llabs(dy) > step) {
                    const bool top = is_prop(link::DIRECTION_FLAG_TOP);
                    ensure_finished_mode();
                    goto_relative(0, static_cast<double>(top ? dy + step : dy - step), false);
                    set_prop(link::DIRECTION_FLAG_X);
                    unset_prop(link::DIRECTION_FLAG_Y);
                    ensure_program_mode();
                }
                h_switch();
            } else if (is_prop(link::DIRECTION_FLAG_Y) && !is_prop(link::DIRECTION_FLAG_X) &&
                       dx != 0) {
                // In the y-scan case (only Y set, dx nonzero), the same is done along x, with
                // v_switch making the last step.
                if (std::llabs(dx) > step) {
                    const bool left = is_prop(link::DIRECTION_FLAG_LEFT);
                    ensure_finished_mode();
                    goto_relative(static_cast<double>(left ? dx + step : dx - step), 0, false);
                    set_prop(link::DIRECTION_FLAG_Y);
                    unset_prop(link::DIRECTION_FLAG_X);
                    ensure_program_mode();
                }
                v_switch();
            }
        }
        // After a switch that reached the row, only the remaining delta is moved; a zero delta
        // only sets the laser.
        goto_octent_abs(px, py, p->flag != 0);
    }
}

} // namespace vantrel::laser
