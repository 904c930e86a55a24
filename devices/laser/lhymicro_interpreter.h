#pragma once
// The LHYMICRO-GL interpreter: device-neutral commands become the board's letter stream
// (direction letters and distances, laser on and off letters, speed codes and short mode
// sequences), written into the controller. It keeps the board's mode, the declared directions
// of travel (the `properties` bits) and the head position in 1/1000 inch, and modulates the
// laser by pulses per inch, reading the power afresh at every unit step.
//
// Runs on the device's scheduler thread; pause, resume and reset may come from any thread and
// touch only atomics and the controller's realtime path.
#include "devices/link/controller.h"
#include "kernel/attributes.h"
#include "kernel/base/generator.h"
#include "kernel/interpreter.h"
#include "kernel/interpreter_settings.h"
#include "planning/plot_point.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::laser {

class LhystudioController;

inline constexpr const char* LHYMICRO_POSITION_SIGNAL = "interpreter;position";

// The distance letters of v steps: "z" per 255, then three digits from 52 on, else "a".."y"
// for 1..25 and "|a".."|z" for 26..51.
std::string lhymicro_distance(std::int64_t v);

class LhymicroInterpreter : public Interpreter, public link::PulseGrouping {
public:
    static constexpr const char* registry_name = "LaserLhymicroInterpreter";

    LhymicroInterpreter(Device& opener, const OpenArgs& args);
    std::string repr() const override { return "LhymicroInterpreter()"; }

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;

    bool hold() override;
    void execute() override;

    // --- command handlers ---
    void plot_path(const ObjectPtr& path) override;
    void plot_raster(const ObjectPtr& raster) override;
    void set_directions(bool left, bool top, bool x_dir, bool y_dir) override;
    void move(double x, double y) override;
    void cut(double x, double y) override;
    void jog(double x, double y, int mode, std::int64_t min_jog) override;
    void home(std::span<const Value> values) override;
    void lock_rail() override;
    void unlock_rail() override;
    void set_speed(double value) override;
    void set_d_ratio(std::optional<double> value) override;
    void set_acceleration(std::optional<std::int64_t> value) override;
    void set_step(std::optional<std::int64_t> value) override;
    void laser_on() override { switch_laser(true); }
    void laser_off() override { switch_laser(false); }
    void ensure_rapid_mode() override;
    void ensure_finished_mode() override;
    void ensure_program_mode() override { ensure_program_mode(0); }
    // 1 top, 2 right, 3 bottom, 4 left; 0 keeps the declared bits.
    void ensure_program_mode(int direction);
    void pause() override;
    void resume() override;
    void reset() override;
    void pause_resume();
    void abort();
    void update_codes();

    // --- the letter stream ---
    bool switch_laser(bool on);
    void goto_relative(double dx, double dy, bool cut);
    void goto_absolute(double x, double y, bool cut);
    void jog_relative(double dx, double dy, int mode = 0,
                      std::int64_t min_jog = vantrel::settings::opt_jog_minimum.fallback,
                      int direction = 0);
    void fly_switch_speed(std::int64_t dx = 0, std::int64_t dy = 0);
    void goto_octent(std::int64_t dx, std::int64_t dy, bool on);
    void goto_octent_abs(std::int64_t x, std::int64_t y, bool on);
    void goto_angle(std::int64_t dx, std::int64_t dy);
    void goto_x(std::int64_t dx);
    void goto_y(std::int64_t dy);
    void move_right(std::int64_t dx);
    void move_left(std::int64_t dx);
    void move_bottom(std::int64_t dy);
    void move_top(std::int64_t dy);
    std::string code_declare_directions() const;
    void declare_directions() { write(code_declare_directions()); }
    std::string speed_code() const;
    // 0 when the laser is disabled; the power under pulse modulation; else 1000.
    double current_ppi() const;
    void check_bounds();

    bool is_left() const;
    bool is_right() const;
    bool is_top() const;
    bool is_bottom() const;
    void set_left();
    void set_right();
    void set_top();
    void set_bottom();

    bool has_plot() const { return plot_.valid(); }
    // The head position, kept here and stored as the device's current_x and current_y.
    std::int64_t x() const { return x_; }
    std::int64_t y() const { return y_; }
    void set_position(double x, double y) override;

    std::string CODE_RIGHT = "B", CODE_LEFT = "T", CODE_TOP = "L", CODE_BOTTOM = "R";
    const std::string CODE_ANGLE = "M", CODE_LASER_ON = "D", CODE_LASER_OFF = "U";
    std::atomic<bool> group_modulation{false};
    std::atomic<bool>& pulse_grouping() override { return group_modulation; }
    std::atomic<bool> is_paused{false};
    std::int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::int64_t next_x = 0, next_y = 0, start_x = 0, start_y = 0;

private:
    void tick();
    // Drops the plot when a reset asked for it; true when it did.
    bool take_drop_request();
    void write(std::string_view text);
    void place(std::int64_t x, std::int64_t y);
    // One axis move to (nx, ny): the letter when the direction is not yet declared, then the
    // distance.
    void axis_move(std::int64_t nx, std::int64_t ny, bool declared, const std::string& letter,
                   void (LhymicroInterpreter::*declare)(), std::int64_t distance);
    void signal_position(std::int64_t old_x, std::int64_t old_y);
    // The mode without its signal (jogs, speed changes on the fly).
    void set_mode_silently(int new_mode) { mode = new_mode; }
    void set_start_bits();
    void h_switch();
    void v_switch();
    Generator<planning::PlotPoint> apply_ppi(Generator<planning::PlotPoint> stream);
    Generator<planning::PlotPoint> wrapped(Generator<planning::PlotPoint> steps, bool cut,
                                           std::int64_t sx, std::int64_t sy);
    LhystudioController* controller() const;
    // The controller gave the job up: the rest of it goes nowhere.
    bool job_lost();

    Generator<planning::PlotPoint> plot_;
    std::atomic<bool> drop_plot_{false};
    std::int64_t x_ = 0, y_ = 0;
    std::uint64_t failures_seen_ = 0;

    Setting<bool> swap_xy_, flip_x_, flip_y_, home_right_, home_bottom_, buffer_limit_, autolock_;
    Setting<std::int64_t> home_adjust_x_, home_adjust_y_, buffer_max_, bed_width_, bed_height_;
    Setting<std::string> board_;
};

} // namespace vantrel::laser
