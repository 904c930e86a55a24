#pragma once
// The interpreter base: takes one job at a time from its device's spooler and steps through the
// job's device-neutral commands, one per 0.01 s tick, dispatching each to a handler. It keeps
// the bookkeeping every machine shares (mode, speed, power, position). Device interpreters
// derive from it, override the handlers that produce output and write into their pipe.
//
// Everything runs on the device's scheduler thread except realtime_command, which runs on the
// caller's thread (the GUI's emergency stop, an emulator) and touches only atomics and the
// pipe's realtime path.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <sys/types.h>

#include "kernel/attributes.h"
#include "kernel/commands.h"
#include "kernel/module.h"
#include "kernel/pipe.h"
#include "kernel/spool_job.h"

namespace vantrel {

inline constexpr int INTERPRETER_STATE_RAPID = 0;
inline constexpr int INTERPRETER_STATE_FINISH = 1;
inline constexpr int INTERPRETER_STATE_PROGRAM = 2;

// The instance name a device holds its interpreter under.
inline constexpr const char* INTERPRETER_INSTANCE = "interpreter";
inline constexpr const char* INTERPRETER_MODE_SIGNAL = "interpreter;mode";
inline constexpr const char* INTERPRETER_STATUS_SIGNAL = "interpreter;status";

class Spooler;

class Interpreter : public Module {
public:
    // `pipe` may be null: the output of a device interpreter then goes nowhere.
    explicit Interpreter(std::shared_ptr<Pipe> pipe = nullptr,
                         const Clock& clock = Clock::system());
    // Opened by name: the pipe comes as the keyword "pipe" or the first positional argument
    // (a std::shared_ptr<Pipe>), the clock is the device's.
    Interpreter(Device& opener, const OpenArgs& args);
    ~Interpreter() override;

    std::string repr() const override { return "Interpreter()"; }

    // Publishes itself as the device's interpreter, attaches, registers the device settings
    // current_x, current_y, opt_rapid_between, opt_jog_mode, opt_jog_minimum and schedules
    // itself.
    void attach(Device& device, const std::string& name, Channel& channel) override;
    void detach(Device& device, Channel& channel) override;

    const std::shared_ptr<Pipe>& pipe() const { return pipe_; }

    // One tick: fetch a job when idle, else one step of the current job; with nothing to do
    // and the device's `quit` set, end the program through the console.
    void process_spool();
    // Ends the program through the console once the spool has run dry and nothing is held
    // (sets the device's `quit`): how a batch run says it is done.
    void quit_when_done();
    // Takes the next job from the spooler and makes it the current job.
    void fetch_next_item();
    // One step of the current job; device interpreters extend it and call the base for the
    // spooled commands.
    virtual void execute();
    // True while the current job must wait. The base holds while the one-shot hold set by
    // wait_finish still holds, and drops it once it does not.
    virtual bool hold();
    // Whether a job is being stepped. Scheduler thread only.
    bool has_current_job() const;
    // The same for any thread. It turns true before a job leaves the spooler's queue, so a
    // reader that looks at the queue first and then here never misses a job between the two.
    bool job_active() const { return job_active_.load(); }

    // Dispatches a spooled command to its handler. An unknown number, or values of the wrong
    // shape for the handler, skip the command.
    void command(const Command& command);
    // Dispatches a realtime number; called from any thread.
    void realtime_command(int code, std::span<const Value> values = {});

    // Handlers of the spooled commands. The base keeps the bookkeeping; coordinates are scene
    // units (1/1000 inch).
    virtual void laser_off() { laser = false; }
    virtual void laser_on() { laser = true; }
    virtual void laser_disable() { laser_enabled = false; }
    virtual void laser_enable() { laser_enabled = true; }
    virtual void move(double x, double y) { set_current_position(x, y); }
    virtual void cut(double x, double y) { set_current_position(x, y); }
    virtual void set_position(double x, double y) { set_current_position(x, y); }
    // mode 0 jog, 1 jog switch, 2 jog finish; min_jog is the device's opt_jog_minimum.
    virtual void jog(double x, double y, int mode, std::int64_t min_jog) {
        set_current_position(x, y);
    }
    // With no values, or the (x, y) a home step may carry.
    virtual void home(std::span<const Value> values) { set_current_position(0, 0); }
    virtual void ensure_rapid_mode() { change_mode(INTERPRETER_STATE_RAPID); }
    virtual void ensure_finished_mode() { change_mode(INTERPRETER_STATE_FINISH); }
    virtual void ensure_program_mode() { change_mode(INTERPRETER_STATE_PROGRAM); }
    virtual void set_speed(double value) { speed = value; }
    // Power is 0 to 1000: above becomes 1000.0, zero or below 0.0.
    virtual void set_power(double value = 1000.0) { power = clamp_power(value); }
    virtual void set_ppi(double value) { power = clamp_power(value); }
    virtual void set_pwm(double value) { power = clamp_power(value); }
    virtual void set_d_ratio(std::optional<double> value) { d_ratio = value; }
    virtual void set_acceleration(std::optional<std::int64_t> value) { acceleration = value; }
    virtual void set_step(std::optional<std::int64_t> value) { raster_step = value; }
    virtual void set_overscan(std::optional<std::int64_t> value) { overscan = value; }
    virtual void set_incremental() { is_relative = true; }
    virtual void set_absolute() { is_relative = false; }
    // The next tick comes `seconds` later than usual.
    virtual void wait(double seconds);
    // Holds the job until the pipe has sent everything.
    virtual void wait_finish();
    virtual void plot_path(const ObjectPtr& path) {}
    virtual void plot_raster(const ObjectPtr& raster) {}
    virtual void set_directions(bool left, bool top, bool x_dir, bool y_dir) {}
    virtual void lock_rail() {}
    virtual void unlock_rail() {}
    // The BEL line on standard output, then `say Ding` started without waiting for it; a
    // system without `say` just has the BEL line.
    virtual void beep();

    // Realtime handlers. reset and status are the base's; the rest belong to device
    // interpreters.
    // Abandons the current job, empties the spooler and drops the one-shot hold. The job is
    // dropped by the next tick, so a reset from another thread never touches it.
    virtual void reset();
    // Signals `interpreter;status` with "x=%f;y=%f;speed=%f;power=%d".
    virtual void status();
    virtual void pause() {}
    virtual void resume() {}
    virtual void safety_door() {}
    virtual void jog_cancel(std::span<const Value> values) {}
    virtual void realtime_speed_percent(std::span<const Value> values) {}
    virtual void realtime_speed(std::span<const Value> values) {}
    virtual void realtime_rapid_percent(std::span<const Value> values) {}
    virtual void realtime_rapid(std::span<const Value> values) {}
    virtual void realtime_power_percent(std::span<const Value> values) {}
    virtual void realtime_power(std::span<const Value> values) {}
    virtual void realtime_overscan(std::span<const Value> values) {}
    virtual void realtime_laser_disable(std::span<const Value> values) {}
    virtual void realtime_laser_enable(std::span<const Value> values) {}
    virtual void realtime_flood_coolant(std::span<const Value> values) {}
    virtual void realtime_mist_coolant(std::span<const Value> values) {}

    // Bits of `properties`: set, clear, test (any bit of the mask) and flip.
    void set_prop(std::int64_t mask) { properties.fetch_or(mask); }
    void unset_prop(std::int64_t mask) { properties.fetch_and(~mask); }
    bool is_prop(std::int64_t mask) const { return (properties.load() & mask) != 0; }
    void toggle_prop(std::int64_t mask) { properties.fetch_xor(mask); }

    static double clamp_power(double value);

    // The device's head position (current_x, current_y) as stored: whole numbers unless a
    // handler was given fractions.
    Value current_x() const;
    Value current_y() const;

    // Read by the realtime path as well as the scheduler thread.
    std::atomic<int> mode{INTERPRETER_STATE_RAPID};
    std::atomic<double> speed{30.0};
    std::atomic<double> power{1000.0};
    std::atomic<bool> is_relative{false};
    std::atomic<bool> laser{false};
    std::atomic<bool> laser_enabled{true};
    std::atomic<std::int64_t> properties{0};
    // Scheduler thread only.
    std::optional<std::int64_t> raster_step = 0;
    std::optional<std::int64_t> overscan = 20;
    std::optional<double> d_ratio;             // nothing: the machine's default
    std::optional<std::int64_t> acceleration;  // nothing: the machine's default
    double pulse_total = 0.0;
    bool pulse_modulation = true;

protected:
    // Sets the mode and signals `interpreter;mode` when it differs.
    void change_mode(int new_mode);
    // Stores a position as the device's current_x and current_y.
    void set_current_position(double x, double y);
    // The one-shot hold; set by wait_finish and by device interpreters.
    std::function<bool()> extra_hold;
    // The rest of a stopped job runs only to count what it would have sent: the commands that
    // reach beyond the output (functions, beeps, signals, waits) are passed over.
    bool counting_only = false;

private:
    using SpooledItem = std::variant<std::monostate, Command, std::unique_ptr<CommandStream>>;

    void run_quit_path();
    void report_stream_failure(std::exception_ptr error, std::string_view job);
    void reap_beeps();

    std::shared_ptr<Pipe> pipe_;
    SpooledItem spooled_item_;
    // The text of the job being stepped, for the report when its stream fails.
    std::string current_job_text_;
    std::atomic<bool> reset_requested_{false};
    std::atomic<bool> job_active_{false};

    std::shared_ptr<AttributeSlot> current_x_;
    std::shared_ptr<AttributeSlot> current_y_;
    Setting<bool> opt_rapid_between_;
    Setting<std::int64_t> opt_jog_mode_;
    Setting<std::int64_t> opt_jog_minimum_;

    // Beep commands started and not yet reaped.
    std::vector<pid_t> beep_children_;
};

// The device's interpreter (its "module" instance "interpreter"), or null when it has none.
std::shared_ptr<Interpreter> interpreter_of(const Device& device);
// The device interpreter's quit_when_done(); a device without one has nothing to end.
void quit_when_done(Device& device);
// A job queued in the device's spooler, being stepped by its interpreter, or with bytes still
// in the interpreter's pipe: what stopping the device now would cut short. Any thread.
bool job_in_progress(const Device& device);

} // namespace vantrel
