/*
 * Plays the jobs of its device's spooler one command per scheduled tick. process_spool fetches an
 * item when none is current (a single Command or a CommandStream), lets execute run one command of
 * it, and, when nothing is left, may end the run through the console. command checks each
 * command's argument shapes before calling the handler, and realtime_command dispatches the
 * realtime codes. job_active_ is kept in step with the current item so that job_in_progress can
 * tell a busy device from an idle one, even while a job is passing from the queue to the
 * interpreter. Position, mode and status go out through the device's attribute slots and signals.
 */
#include "kernel/interpreter.h"

#include "kernel/base/errors.h"
#include "kernel/base/exception_hook.h"
#include "kernel/base/output.h"
#include "kernel/base/rounding.h"
#include "kernel/base/textform.h"
#include "kernel/console_line.h"
#include "kernel/device.h"
#include "kernel/interpreter_settings.h"
#include "kernel/spooler.h"

#include <cmath>
#include <fcntl.h>
#include <fmt/format.h>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vantrel {
namespace {

// Values of the wrong shape make the command do nothing, as a missing handler does. A number
// that is not finite counts as the wrong shape: a wait of inf or nan would stop the device for
// good.
std::optional<double> real_at(std::span<const Value> args, std::size_t i) {
    // An index past the end counts as the wrong shape, like a value that is not a number.
    if (i >= args.size())
        return std::nullopt;
    auto v = args[i].to_real();
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::optional<std::int64_t> int_at(std::span<const Value> args, std::size_t i) {
    if (i >= args.size())
        return std::nullopt;
    if (auto v = args[i].to_int())
        return v;
    // An exact integer is taken as is. Otherwise a finite real is truncated, provided it is below
    // 9.2e18 in magnitude so trunc_int stays in range: 3.7 gives 3.
    auto r = real_at(args, i);
    if (!r || std::fabs(*r) >= 9.2e18)
        return std::nullopt;
    return trunc_int(*r);
}

// For the settings where nothing means "the machine's default": no value or a None value gives
// an empty optional, a number gives the number, anything else is the wrong shape.
template <class T, class Read>
std::optional<std::optional<T>> optional_at(std::span<const Value> args, Read read) {
    // The outer optional empty means the wrong shape, and the command is skipped. The inner one
    // empty means "the machine's default". For example, SET_STEP with no values calls set_step
    // with an empty optional, while SET_STEP with text that to_real rejects does nothing.
    if (args.empty() || args[0].is_none())
        return std::optional<T>{};
    if (auto v = read(args, 0))
        return std::optional<T>{*v};
    return std::nullopt;
}

// A position stays a whole number when it is one, so current_x keeps its declared type.
Value position_value(double v) {
    // 5.0 is stored as the integer 5; 5.5 and 1e19 stay reals.
    if (std::nearbyint(v) == v && std::fabs(v) < 9.2e18)
        return Value(static_cast<std::int64_t>(v));
    return Value(v);
}

} // namespace

Interpreter::Interpreter(std::shared_ptr<Pipe> pipe, const Clock& clock)
    : Module(INTERPRETER_INSTANCE, {}, 0.01, std::nullopt, clock)
    , pipe_(std::move(pipe)) {
    // The scheduler calls process on each tick once attach has scheduled the module.
    process = [this] { process_spool(); };
}

Interpreter::Interpreter(Device& opener, const OpenArgs& args)
    : Interpreter(args.kw<std::shared_ptr<Pipe>>("pipe")
                      .value_or(args.arg<std::shared_ptr<Pipe>>(0).value_or(nullptr)),
                  opener.clock()) {}

// Only children that have already ended are reaped here; reap_beeps does not wait for the rest.
Interpreter::~Interpreter() { reap_beeps(); }

std::shared_ptr<Interpreter> interpreter_of(const Device& device) {
    return device.find_as<Interpreter>("module", INTERPRETER_INSTANCE);
}

void Interpreter::attach(Device& device, const std::string& name, Channel& channel) {
    Module::attach(device, name, channel);
    // Registering the settings on the device first ensures the slots taken below exist.
    settings::current_x.on(device);
    settings::current_y.on(device);
    current_x_ = device.attributes().slot(settings::current_x.key);
    current_y_ = device.attributes().slot(settings::current_y.key);
    opt_rapid_between_ = settings::opt_rapid_between.on(device);
    opt_jog_mode_ = settings::opt_jog_mode.on(device);
    opt_jog_minimum_ = settings::opt_jog_minimum.on(device);
    // Scheduling comes last, so the first tick already sees the slots and options.
    schedule();
}

void Interpreter::detach(Device& device, Channel& channel) {
    // Unscheduling before Module::detach means no tick runs against a detached device.
    unschedule();
    Module::detach(device, channel);
    reap_beeps();
}

bool Interpreter::has_current_job() const {
    return !std::holds_alternative<std::monostate>(spooled_item_);
}

void Interpreter::process_spool() {
    if (!beep_children_.empty())
        reap_beeps();
    // exchange consumes the request exactly once. The current item and any hold are dropped at
    // this tick rather than inside reset().
    if (reset_requested_.exchange(false)) {
        spooled_item_ = std::monostate{};
        extra_hold = nullptr;
    }
    if (!has_current_job())
        fetch_next_item();
    // Each tick runs at most one command. job_active_ then reflects whether the item is still
    // current.
    if (has_current_job()) {
        execute();
        job_active_ = has_current_job();
        return;
    }
    // quit is examined only on ticks with nothing to play.
    job_active_ = false;
    run_quit_path();
}

void Interpreter::fetch_next_item() {
    Device* owner = device();
    if (!owner)
        return;
    auto spooler = spooler_of(*owner);
    if (!spooler)
        return;
    // Set before the queue gives the job up: see job_active().
    job_active_ = true;
    SpoolJobPtr job = spooler->try_pop();
    if (!job) {
        job_active_ = has_current_job();
        return;
    }
    // The job's text is kept for the failure reports of this job and of its stream.
    current_job_text_ = job->str();
    try {
        if (auto* single = dynamic_cast<CommandJob*>(job.get())) {
            spooled_item_ = single->command();
        } else if (auto* generating = dynamic_cast<GeneratingJob*>(job.get())) {
            // A generator that returns no stream leaves nothing current, so the job simply ends.
            if (auto stream = generating->generate(opt_rapid_between_.get(),
                                                   static_cast<int>(opt_jog_mode_.get())))
                spooled_item_ = std::move(stream);
        } else if (auto* step = dynamic_cast<FunctionJob*>(job.get())) {
            // Called once, here; a step that returns no commands has done its work.
            if (auto stream = step->call())
                spooled_item_ = std::move(stream);
        }
        // Anything else (a note) is dropped.
    } catch (...) {
        // A job that throws while producing its commands is reported and dropped. The tick still
        // clears job_active_ below when nothing became current.
        report_stream_failure(std::current_exception(), current_job_text_);
    }
    job_active_ = has_current_job();
}

void Interpreter::execute() {
    // A hold blocks the whole item, including a single command that is waiting.
    if (hold())
        return;
    if (auto* single = std::get_if<Command>(&spooled_item_)) {
        // The command is moved out and the slot cleared before it runs, so a handler that throws
        // does not repeat it on the next tick.
        Command taken = std::move(*single);
        spooled_item_ = std::monostate{};
        command(taken);
        return;
    }
    auto* stream = std::get_if<std::unique_ptr<CommandStream>>(&spooled_item_);
    if (!stream)
        return;
    std::optional<Command> next;
    try {
        next = (*stream)->next();
    } catch (...) {
        spooled_item_ = std::monostate{};
        report_stream_failure(std::current_exception(), current_job_text_);
        return;
    }
    // An exhausted stream ends the job; the next tick fetches the following one.
    if (!next) {
        spooled_item_ = std::monostate{};
        return;
    }
    // A handler that throws leaves the tick through the scheduler's report; the stream stays
    // current and goes on at the next tick.
    command(*next);
}

bool Interpreter::hold() {
    if (!extra_hold)
        return false;
    // The hold lasts while the predicate returns true. Its first false clears it for good.
    if (extra_hold())
        return true;
    extra_hold = nullptr;
    return false;
}

void Interpreter::command(const Command& cmd) {
    std::span<const Value> a(cmd.args);
    // Either coordinate missing or not finite skips the handler, so the command does nothing.
    auto point = [&](auto handler) {
        auto x = real_at(a, 0);
        auto y = real_at(a, 1);
        if (x && y)
            handler(*x, *y);
    };
    auto number = [&](auto handler) {
        if (auto v = real_at(a, 0))
            handler(*v);
    };
    // While counting_only is set, these five codes are skipped; movement, laser and settings
    // commands still dispatch.
    if (counting_only)
        switch (cmd.code) {
        case COMMAND_FUNCTION:
        case COMMAND_BEEP:
        case COMMAND_SIGNAL:
        case COMMAND_WAIT:
        case COMMAND_WAIT_FINISH:
            return;
        default:
            break;
        }
    switch (cmd.code) {
    case COMMAND_LASER_OFF:
        return laser_off();
    case COMMAND_LASER_ON:
        return laser_on();
    case COMMAND_LASER_DISABLE:
        return laser_disable();
    case COMMAND_LASER_ENABLE:
        return laser_enable();
    case COMMAND_MOVE:
        return point([this](double x, double y) { move(x, y); });
    case COMMAND_CUT:
        return point([this](double x, double y) { cut(x, y); });
    case COMMAND_SET_POSITION:
        return point([this](double x, double y) { set_position(x, y); });
    case COMMAND_WAIT:
        return number([this](double t) { wait(t); });
    case COMMAND_WAIT_FINISH:
        return wait_finish();
    case COMMAND_JOG:
    case COMMAND_JOG_SWITCH:
    case COMMAND_JOG_FINISH: {
        // jog_mode is the code's offset from COMMAND_JOG, so COMMAND_JOG itself gives mode 0.
        const int jog_mode = cmd.code - COMMAND_JOG;
        return point([this, jog_mode](double x, double y) {
            jog(x, y, jog_mode, opt_jog_minimum_.get());
        });
    }
    case COMMAND_MODE_RAPID:
        return ensure_rapid_mode();
    case COMMAND_MODE_PROGRAM:
        return ensure_program_mode();
    case COMMAND_MODE_FINISHED:
        return ensure_finished_mode();
    case COMMAND_PLOT:
        // Plotting takes only an object first argument; anything else is ignored.
        if (!a.empty() && a[0].is_object())
            plot_path(a[0].as_object());
        return;
    case COMMAND_RASTER:
        if (!a.empty() && a[0].is_object())
            plot_raster(a[0].as_object());
        return;
    case COMMAND_SET_SPEED:
        return number([this](double v) { set_speed(v); });
    case COMMAND_SET_POWER:
        // With no values, set_power() is called with no argument. A first value that is not a
        // finite number makes the command do nothing.
        if (a.empty())
            return set_power();
        return number([this](double v) { set_power(v); });
    case COMMAND_SET_PPI: // also COMMAND_SET_PWM
        return number([this](double v) { set_ppi(v); });
    case COMMAND_SET_STEP:
        if (auto v = optional_at<std::int64_t>(a, int_at))
            set_step(*v);
        return;
    case COMMAND_SET_OVERSCAN:
        if (auto v = optional_at<std::int64_t>(a, int_at))
            set_overscan(*v);
        return;
    case COMMAND_SET_D_RATIO:
        if (auto v = optional_at<double>(a, real_at))
            set_d_ratio(*v);
        return;
    case COMMAND_SET_ACCELERATION:
        if (auto v = optional_at<std::int64_t>(a, int_at))
            set_acceleration(*v);
        return;
    case COMMAND_SET_DIRECTION:
        // Any count other than four makes the command do nothing. Each of the four values is read
        // as its truthiness.
        if (a.size() == 4)
            set_directions(a[0].truthy(), a[1].truthy(), a[2].truthy(), a[3].truthy());
        return;
    case COMMAND_SET_INCREMENTAL:
        return set_incremental();
    case COMMAND_SET_ABSOLUTE:
        return set_absolute();
    case COMMAND_HOME:
        return home(a);
    case COMMAND_LOCK:
        return lock_rail();
    case COMMAND_UNLOCK:
        return unlock_rail();
    case COMMAND_BEEP:
        return beep();
    case COMMAND_FUNCTION:
        // The value must be a function value, hold a pointer, and that callable must be non-empty.
        if (!a.empty() && a[0].is_function() && a[0].as_function() && *a[0].as_function())
            (*a[0].as_function())();
        return;
    case COMMAND_SIGNAL: {
        Device* owner = device();
        if (!owner || a.empty() || !a[0].is_text())
            return;
        // A signal given only its name still carries one None value; otherwise it carries every
        // value after the name.
        if (a.size() == 1)
            return owner->signal(a[0].as_text(), {Value()});
        return owner->signal(a[0].as_text(), std::vector<Value>(a.begin() + 1, a.end()));
    }
    default:
        return;
    }
}

void Interpreter::realtime_command(int code, std::span<const Value> values) {
    // Realtime codes pass their values to the handlers unchecked, and unknown codes are ignored.
    switch (code) {
    case REALTIME_RESET:
        return reset();
    case REALTIME_PAUSE:
        return pause();
    case REALTIME_RESUME:
        return resume();
    case REALTIME_STATUS:
        return status();
    case REALTIME_SAFETY_DOOR:
        return safety_door();
    case REALTIME_JOG_CANCEL:
        return jog_cancel(values);
    case REALTIME_SPEED_PERCENT:
        return realtime_speed_percent(values);
    case REALTIME_SPEED:
        return realtime_speed(values);
    case REALTIME_RAPID_PERCENT:
        return realtime_rapid_percent(values);
    case REALTIME_RAPID:
        return realtime_rapid(values);
    case REALTIME_POWER_PERCENT:
        return realtime_power_percent(values);
    case REALTIME_POWER:
        return realtime_power(values);
    case REALTIME_OVERSCAN:
        return realtime_overscan(values);
    case REALTIME_LASER_DISABLE:
        return realtime_laser_disable(values);
    case REALTIME_LASER_ENABLE:
        return realtime_laser_enable(values);
    case REALTIME_FLOOD_COOLANT:
        return realtime_flood_coolant(values);
    case REALTIME_MIST_COOLANT:
        return realtime_mist_coolant(values);
    default:
        return;
    }
}

double Interpreter::clamp_power(double value) {
    // Values are clamped to 0 through 1000: 1500 gives 1000, and -5 or 0 give 0.
    if (value > 1000.0)
        return 1000.0;
    if (value <= 0.0)
        return 0.0;
    return value;
}

// The wait is applied through delay_next rather than a hold.
void Interpreter::wait(double seconds) { delay_next(seconds); }

void Interpreter::wait_finish() {
    // The hold lasts until the pipe is empty. With no pipe, the first check returns false and
    // releases it.
    extra_hold = [this] { return pipe_ && pipe_->length() > 0; };
}

void Interpreter::beep() {
    print_line("\a");
    // No shell: the command and its word are fixed. The child reads /dev/null rather than the
    // console's standard input, and the tick does not wait for it; it is reaped on later ticks.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    char command[] = "say";
    char word[] = "Ding";
    char* argv[] = {command, word, nullptr};
    pid_t child = 0;
    // A system without `say` (most Linux machines) fails here with ENOENT: the BEL line was
    // the beep.
    if (posix_spawnp(&child, command, &actions, nullptr, argv, environ) == 0)
        beep_children_.push_back(child);
    posix_spawn_file_actions_destroy(&actions);
}

void Interpreter::reap_beeps() {
    std::erase_if(beep_children_, [](pid_t child) {
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child runs, which keeps it in the list. A pid
        // (reaped) or -1 (error) removes it.
        return waitpid(child, &status, WNOHANG) != 0;
    });
}

void Interpreter::reset() {
    // The queue is emptied now, and process_spool drops the current item at its next tick.
    reset_requested_ = true;
    if (Device* owner = device())
        if (auto spooler = spooler_of(*owner))
            spooler->clear_queue();
}

void Interpreter::status() {
    Device* owner = device();
    if (!owner)
        return;
    // The position appears as it is stored, an integer or a real (see position_value), formatted
    // through format_text.
    owner->signal(INTERPRETER_STATUS_SIGNAL,
                  {Value(format_text("x=%f;y=%f;speed=%f;power=%d",
                                     {current_x(), current_y(), speed.load(), power.load()}))});
}

// Before attach the slots are null, and the position reads as 0.
Value Interpreter::current_x() const { return current_x_ ? current_x_->load() : Value(0); }
Value Interpreter::current_y() const { return current_y_ ? current_y_->load() : Value(0); }

void Interpreter::change_mode(int new_mode) {
    // exchange returns the previous mode, so a signal goes out only on a real change.
    if (mode.exchange(new_mode) == new_mode)
        return;
    if (Device* owner = device())
        owner->signal(INTERPRETER_MODE_SIGNAL, {Value(new_mode)});
}

void Interpreter::set_current_position(double x, double y) {
    if (current_x_)
        current_x_->store(position_value(x));
    if (current_y_)
        current_y_->store(position_value(y));
}

void Interpreter::quit_when_done() {
    if (Device* owner = device()) {
        // The setting is registered before being set. run_quit_path acts on it at the first tick
        // that has nothing to play.
        settings::quit.on(*owner);
        owner->set_attr(settings::quit.key, Value(true));
    }
}

void quit_when_done(Device& device) {
    if (auto interpreter = interpreter_of(device))
        interpreter->quit_when_done();
}

bool job_in_progress(const Device& device) {
    // The queue first: job_active() is set before a job leaves it.
    if (auto spooler = spooler_of(device); spooler && !spooler->empty())
        return true;
    auto interpreter = interpreter_of(device);
    if (!interpreter)
        return false;
    if (interpreter->job_active())
        return true;
    // Bytes still in the pipe also count as a job in progress.
    return interpreter->pipe() && interpreter->pipe()->length() > 0;
}

void Interpreter::run_quit_path() {
    Device* owner = device();
    if (!owner)
        return;
    auto quit = owner->get_attr(settings::quit.key);
    if (!quit || !quit->truthy())
        return;
    // The elements are removed first and "shutdown" runs only if the console took that line.
    if (!console_line(*owner, "element * remove")) {
        // Without a console the run cannot end this way; say so once rather than on every
        // tick, and let the device go on.
        owner->set_attr(settings::quit.key, Value(false));
        report_exception(
            std::make_exception_ptr(LookupError("the module \"Console\" takes no lines")),
            fmt::format("{}: ending the run through the console", owner->str()));
        return;
    }
    console_line(*owner, "shutdown");
}

void Interpreter::report_stream_failure(std::exception_ptr error, std::string_view job) {
    // The report names the interpreter and the dropped job's text.
    report_exception(error, fmt::format("{}: job {} dropped", repr(), job));
}

} // namespace vantrel
