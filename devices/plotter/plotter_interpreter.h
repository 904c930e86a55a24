#pragma once
// The cutting plotter's interpreter: the device's instance "interpreter". Path plots become the
// curve plotter's point stream (with the knife's corner and closing overcuts), which execute()
// writes into the controller as HPGL or DMPL pieces until the controller holds more than
// `buffer_max` bytes. Everything else (moves, cuts, homing, speeds, directions) is bookkeeping
// and writes nothing. Every piece written is echoed as a line through the echo sink.
//
// Runs on the device's scheduler thread; the realtime handlers (pause, resume, reset) come
// from any thread and only touch the controller and atomics.
#include "devices/link/controller.h"
#include "kernel/attributes.h"
#include "kernel/base/generator.h"
#include "kernel/base/repeated_lines.h"
#include "kernel/interpreter.h"
#include "planning/plot_point.h"
#include "platform/geom/bbox.h"
#include "platform/geom/path.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel::planning {
class PlotPath;
}

namespace vantrel::plotter {

class HalvornDevice;
class PlotterController;
struct PlotterLanguage;

inline constexpr const char* INTERPRETER_POSITION_SIGNAL = "interpreter;position";

class PlotterInterpreter : public Interpreter, public link::PulseGrouping {
public:
    using EchoSink = std::function<void(std::string_view)>;

    // The echo lines go to `echo`, standard output when it is empty.
    PlotterInterpreter(Device& opener, const OpenArgs& args, EchoSink echo = {});

    std::string repr() const override { return "LhymicroInterpreter()"; }

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;

    bool hold() override;
    void execute() override;
    void ensure_program_mode() override;
    void ensure_rapid_mode() override;
    void plot_path(const ObjectPtr& path) override;
    void plot_raster(const ObjectPtr& raster) override;
    void set_directions(bool left, bool top, bool x_dir, bool y_dir) override;
    void cut(double x, double y) override { goto_position(x, y); }
    void move(double x, double y) override { goto_position(x, y); }
    // Declares where the head stands without moving it: what the plotter is sent from then on
    // is shifted by the difference (an offset step, each copy of a step and repeat).
    void set_position(double x, double y) override;
    void home(std::span<const Value> values) override;
    // The controller's pause and resume. reset abandons the job: the plot, the current job and
    // the spool, and aborts the controller's queue, so nothing of the job reaches the plotter
    // afterwards.
    void pause() override;
    void resume() override;
    void reset() override;
    void pause_resume();
    void update_codes();

    bool has_plot() const { return plot_.valid(); }

    // Ends a job stopped before its end, on the device's thread once its ticks have stopped:
    // the open instruction is ended, the knife lifted and the finish written behind what the
    // controller holds, which it still sends; the rest of the job is counted, not sent, and
    // reported as "Job failed: <why> before the job was done; N bytes were not sent." with the
    // run's exit status 1. `why` says what stopped it. False when no job was running.
    bool cut_short(std::string_view why);

    // What the declared positions add to every coordinate sent, in scene units.
    std::pair<double, double> position_shift() const { return {shift_x_, shift_y_}; }

    // Direction letters; nothing is written with them.
    std::string CODE_RIGHT = "B", CODE_LEFT = "T", CODE_TOP = "L", CODE_BOTTOM = "R";
    const std::string CODE_ANGLE = "M", CODE_LASER_ON = "D", CODE_LASER_OFF = "U";
    // Read and set by the adjustments window.
    std::atomic<bool> group_modulation{false};
    std::atomic<bool>& pulse_grouping() override { return group_modulation; }
    // Bookkeeping, in scene units.
    double next_x = 0, next_y = 0, start_x = 0, start_y = 0;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

private:
    void tick();
    // Runs the rest of a failed job, counting instead of writing; done once nothing is left.
    void discard_rest();
    double position_x() const;
    double position_y() const;
    // A bookkeeping move to (x, y), relative when is_relative is set.
    void goto_position(double x, double y);
    void goto_by(double dx, double dy);
    void write_piece(std::string_view text, std::string_view echo);
    // False, writing nothing, when the stored type is neither language.
    bool write_start_tag();
    void write_finish_tag();
    // Runs the rest of the job without sending it, counting its bytes, within `budget`; false
    // when the budget ran out first.
    bool count_rest(std::chrono::steady_clock::duration budget);
    // The stream through the pulse pass-through (and shift under group modulation) when
    // cutting, or with every flag 0 when not, then grouped from (sx, sy).
    Generator<planning::PlotPoint> wrap(Generator<planning::PlotPoint> stream, double sx, double sy,
                                        bool cutting);
    Generator<planning::PlotPoint> pulses(Generator<planning::PlotPoint> stream);
    HalvornDevice* plotter_device() const;
    PlotterController* controller() const;
    // Says so on the console, and marks the run failed, when the path reaches too far.
    bool refused_out_of_reach(const geom::Path& path, const Object& object);
    // A refusal on standard error and the console.
    void say_refusal(std::string_view line);
    // A job whose design, as shifted, reaches past the plotter's origin; said and refused
    // before it writes anything.
    bool refused_below_origin(const HalvornDevice& plotter, const planning::PlotPath& plotted);
    // Refuses the rest of the current program block: nothing more of it is written, not even
    // its finish tag. `line` is said once, however many plots of the block follow.
    void refuse_block(const std::string& line);
    // The plot origin from the first plot of a job when there is none yet, or when a design
    // was loaded since it was taken (the vertical part only).
    void take_origin(HalvornDevice& plotter, const planning::PlotPath& plotted);
    // The box of what the job plots: the design's, less the elements beyond the reach.
    std::optional<geom::BBox> plotted_bounds(const planning::PlotPath& plotted) const;
    // How far from the scene's origin a point may lie, in scene units (x, y).
    std::pair<double, double> reach() const;
    // A plot gave a point beyond the reach: it and the rest of the plot are not written, and
    // the run fails.
    void refuse_plot_beyond_reach();

    Generator<planning::PlotPoint> plot_;
    const PlotterLanguage* language_ = nullptr;
    bool has_language_ = false; // a start tag has been written since the device was opened
    // The stored type as last read: a change in the store (the device manager's) is taken
    // into the device's `type` at the next start tag.
    std::string seen_stored_type_;
    // The current program block was refused; the line said for the last refusal, so that the
    // blocks of one job say it once.
    bool block_refused_ = false;
    std::string last_refusal_;
    // The shapes refused beyond the reach, one line each up to a few, then counted when the
    // block ends: a design of a hundred thousand such shapes says a few lines.
    RepeatedLines reach_refusals_;
    // Declared positions less the head's bookkeeping position: added to every coordinate sent.
    double shift_x_ = 0, shift_y_ = 0;
    std::atomic<bool> drop_plot_{false};
    // More of the job waits here (a plot, a current or spooled job); read by the controller.
    std::atomic<bool> rest_of_job_{false};
    // After the controller gave the job up: the rest of it runs without being sent, and its
    // bytes are counted for the failure line.
    bool discarding_ = false;
    std::size_t discarded_ = 0;
    std::uint64_t failures_seen_ = 0;
    const EchoSink echo_;

    Setting<bool> swap_xy_, flip_x_, flip_y_, home_right_, home_bottom_, buffer_limit_;
    Setting<std::int64_t> home_adjust_x_, home_adjust_y_, buffer_max_, bed_width_, bed_height_;
    Setting<double> plot_reach_factor_;
};

} // namespace vantrel::plotter
