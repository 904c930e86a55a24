#include "devices/plotter/plotter_interpreter.h"

#include "devices/link/board_codes.h"
#include "devices/link/controller_output.h"
#include "devices/plotter/halvorn_device.h"
#include "devices/plotter/plot_shape.h"
#include "devices/plotter/plotter_controller.h"
#include "devices/plotter/plotter_language.h"
#include "devices/plotter/plotter_settings.h"
#include "kernel/base/output.h"
#include "kernel/base/rounding.h"
#include "kernel/device.h"
#include "kernel/interpreter_settings.h"
#include "kernel/kernel.h"
#include "kernel/spooler.h"
#include "kernel/state.h"
#include "planning/curve_plotter.h"
#include "planning/plot_objects.h"
#include "planning/plot_reach.h"
#include "planning/point_filters.h"
#include "platform/geom/scene_units.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::plotter {
namespace {

using planning::PlotPoint;

Generator<PlotPoint> raster_points(Generator<planning::RasterPoint> raster) {
    while (auto p = raster.next())
        co_yield PlotPoint{static_cast<double>(p->x), static_cast<double>(p->y),
                           static_cast<int>(p->value)};
}

std::optional<std::int64_t> whole_number(const Value& v) {
    if (v.is_int())
        return v.as_int();
    if (auto r = v.to_real(); r && !v.is_bool() && std::isfinite(*r) && std::nearbyint(*r) == *r &&
                              std::fabs(*r) < 9.2e18)
        return static_cast<std::int64_t>(*r);
    return std::nullopt;
}

} // namespace

PlotterInterpreter::PlotterInterpreter(Device& opener, const OpenArgs& args, EchoSink echo)
    : Interpreter(opener, args)
    , reach_refusals_([this](std::string_view line) { say_refusal(line); })
    , echo_(echo ? std::move(echo) : [](std::string_view line) { print_line(line); }) {
    // A plot is stepped whether or not a spooled job is current: a COMMAND_PLOT spooled on its
    // own ends its job at once and leaves the plot to drain on the following ticks.
    process = [this] { tick(); };
}

void PlotterInterpreter::initialize(Channel&) {
    Device& owner = *device();
    swap_xy_ = settings::swap_xy.on(owner);
    flip_x_ = settings::flip_x.on(owner);
    flip_y_ = settings::flip_y.on(owner);
    home_right_ = settings::home_right.on(owner);
    home_bottom_ = settings::home_bottom.on(owner);
    home_adjust_x_ = settings::home_adjust_x.on(owner);
    home_adjust_y_ = settings::home_adjust_y.on(owner);
    buffer_max_ = settings::buffer_max.on(owner);
    buffer_limit_ = settings::buffer_limit.on(owner);
    bed_width_ = settings::bed_width.on(owner);
    bed_height_ = settings::bed_height.on(owner);
    plot_reach_factor_ = settings::plot_reach_factor.on(owner);
    vantrel::settings::current_x.on(owner);
    vantrel::settings::current_y.on(owner);
    seen_stored_type_ = settings::type.stored(owner);

    if (auto* plotter = plotter_device())
        plotter->switch_on = -1;
    update_codes();
    const double x = owner.get_attr("current_x").value_or(Value(0)).to_real().value_or(0);
    const double y = owner.get_attr("current_y").value_or(Value(0)).to_real().value_or(0);
    next_x = start_x = min_x = max_x = x;
    next_y = start_y = min_y = max_y = y;
    if (auto* c = controller()) {
        failures_seen_ = c->failures();
        std::weak_ptr<Module> guard = weak_from_this();
        c->set_rest_of_job([guard, this] {
            const auto alive = guard.lock();
            return alive && rest_of_job_.load();
        });
    }

    std::weak_ptr<Module> weak = weak_from_this();
    auto control = [weak](void (PlotterInterpreter::*fn)()) {
        return [weak, fn](std::span<const Value>) {
            if (auto self = std::dynamic_pointer_cast<PlotterInterpreter>(weak.lock()))
                ((*self).*fn)();
        };
    };
    owner.control_instance_add("Realtime Pause_Resume",
                               control(&PlotterInterpreter::pause_resume));
    owner.control_instance_add("Realtime Pause", control(&PlotterInterpreter::pause));
    owner.control_instance_add("Realtime Resume", control(&PlotterInterpreter::resume));
    owner.control_instance_add("Update Codes", control(&PlotterInterpreter::update_codes));
}

void PlotterInterpreter::finalize(Channel&) {
    if (Device* owner = device())
        for (const char* name :
             {"Realtime Pause_Resume", "Realtime Pause", "Realtime Resume", "Update Codes"})
            owner->control_instance_remove(name);
}

HalvornDevice* PlotterInterpreter::plotter_device() const {
    return dynamic_cast<HalvornDevice*>(device());
}

PlotterController* PlotterInterpreter::controller() const {
    return dynamic_cast<PlotterController*>(pipe().get());
}

double PlotterInterpreter::position_x() const {
    return current_x().to_real().value_or(0);
}
double PlotterInterpreter::position_y() const {
    return current_y().to_real().value_or(0);
}

void PlotterInterpreter::tick() {
    if (drop_plot_.exchange(false)) {
        plot_ = {};
        if (auto* plotter = plotter_device())
            plotter->switch_on = -1;
        // An abandoned step and repeat never returns to its starting frame: the next job must
        // not inherit its shift.
        shift_x_ = 0;
        shift_y_ = 0;
    }
    if (discarding_)
        discard_rest();
    else if (plot_.valid())
        execute();
    else
        process_spool();
    auto spooler = device() ? spooler_of(*device()) : nullptr;
    rest_of_job_ = plot_.valid() || has_current_job() || (spooler && !spooler->empty());
}

bool PlotterInterpreter::hold() {
    // The rest of a failed job goes nowhere, so nothing holds it.
    if (discarding_)
        return false;
    if (Interpreter::hold())
        return true;
    // The controller gave up on its port: the job cannot be delivered, so it is run to its
    // end without sending, only to count what the plotter did not get, rather than waiting
    // for ever on bytes that will never drain.
    if (auto* c = controller()) {
        const std::uint64_t failures = c->failures();
        if (failures != failures_seen_) {
            failures_seen_ = failures;
            discarding_ = true;
            discarded_ = 0;
            return true;
        }
    }
    const auto& out = pipe();
    return buffer_limit_.get() && out &&
           out->length() > static_cast<std::size_t>(std::max<std::int64_t>(0, buffer_max_.get()));
}

void PlotterInterpreter::execute() {
    if (hold())
        return;
    if (!plot_.valid()) {
        Interpreter::execute();
        return;
    }
    HalvornDevice* plotter = plotter_device();
    const HalvornDevice::Origin origin = plotter ? plotter->origin() : HalvornDevice::Origin{};
    const double origin_x = std::trunc(origin.min_x.value_or(0.0));
    const double origin_y = std::trunc(origin.min_y.value_or(0.0));
    int switch_on = plotter ? plotter->switch_on.load() : -1;
    const auto [reach_x, reach_y] = reach();
    bool beyond = false;
    while (plot_.valid()) {
        if (hold())
            break;
        const double sx = position_x();
        const double sy = position_y();
        if (switch_on == -1 && !write_start_tag()) {
            refuse_block(fmt::format(
                "Job refused: {}; nothing of it was sent. `set type HPGL` or `set type DMPL` "
                "chooses the plotter's language.",
                unknown_language_text(settings::type.get(*device()))));
            break;
        }
        std::optional<PlotPoint> p;
        try {
            p = plot_.next();
        } catch (...) {
            plot_ = {};
            if (plotter)
                plotter->switch_on = switch_on;
            throw;
        }
        if (!p) {
            plot_ = {};
            // A plot that ends on its travel piece drew nothing, yet that piece lowered the
            // knife: the next plot must lift it and travel, wherever that plot starts.
            if (switch_on == 0)
                switch_on = 1;
            break;
        }
        set_current_position(p->x, p->y);
        // The point is truncated from the origin first and the whole-unit shift added after:
        // truncation leans towards zero, so a knife spur left of the origin would otherwise
        // land one unit apart in a copy that lies right of it, and no copy would be the first
        // one shifted.
        const double wire_x = std::trunc(p->x - origin_x) + shift_x_;
        const double wire_y = std::trunc(p->y - origin_y) + shift_y_;
        // The last guard, whatever the point came from: a number no plotter can reach is never
        // written, and the rest of that plot is left out rather than joined across the gap.
        if (!(std::abs(wire_x) <= reach_x && std::abs(wire_y) <= reach_y)) {
            beyond = true;
            plot_ = {};
            break;
        }
        if (p->x != std::trunc(sx) || p->y != std::trunc(sy) || p->flag != switch_on) {
            if (language_) {
                auto piece = point_piece(*language_, p->flag, trunc_int(wire_y), trunc_int(wire_x));
                auto echo = point_piece(*language_, p->flag, trunc_int(p->y), trunc_int(p->x));
                if (piece && p->flag == 0 && leaves_open(switch_on)) {
                    // An open path ends without a closing piece: its pen-down instruction is
                    // ended before the pen travels.
                    piece->insert(0, language_->open_end);
                    echo->insert(0, language_->open_end);
                }
                if (piece)
                    write_piece(*piece, *echo);
            }
        }
        switch_on = p->flag;
    }
    if (plotter)
        plotter->switch_on = switch_on;
    if (beyond)
        refuse_plot_beyond_reach();
}

void PlotterInterpreter::refuse_plot_beyond_reach() {
    const std::string line = fmt::format(
        "Refused the rest of a plot at a point beyond the plotter's reach (plot_reach_factor = "
        "{:g} times the bed); it was not sent.",
        plot_reach_factor_.get());
    print_error_line(line);
    if (Device* owner = device()) {
        owner->device_root().channel("console")(line);
        if (auto* kernel = dynamic_cast<Kernel*>(&owner->device_root()))
            kernel->set_exit_status(1);
    }
}

void PlotterInterpreter::discard_rest() {
    auto spooler = device() ? spooler_of(*device()) : nullptr;
    // Bounded per tick, so the scheduler's other jobs still run during a long rest.
    for (int step = 0; step < 100'000; ++step) {
        if (drop_plot_.exchange(false))
            plot_ = {};
        if (plot_.valid()) {
            execute();
        } else if (has_current_job() || (spooler && !spooler->empty())) {
            process_spool();
        } else {
            discarding_ = false;
            if (auto* c = controller())
                c->complete_failure(discarded_);
            return;
        }
    }
}

bool PlotterInterpreter::count_rest(std::chrono::steady_clock::duration budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    auto spooler = device() ? spooler_of(*device()) : nullptr;
    counting_only = true;
    bool whole = true;
    try {
        while (true) {
            // A step that never ends by itself (an interrupt waiting for the user) is what the
            // budget is for.
            if (std::chrono::steady_clock::now() > until) {
                whole = false;
                break;
            }
            if (!plot_.valid() && !has_current_job()) {
                if (!spooler || spooler->empty())
                    break;
                fetch_next_item();
                continue;
            }
            execute();
        }
    } catch (...) {
        whole = false;
    }
    counting_only = false;
    return whole;
}

bool PlotterInterpreter::cut_short(std::string_view why) {
    Device* owner = device();
    if (!owner)
        return false;
    auto spooler = spooler_of(*owner);
    if (!plot_.valid() && !has_current_job() && !(spooler && !spooler->empty()))
        return false;
    HalvornDevice* plotter = plotter_device();
    PlotterController* c = controller();
    // A job the controller gave up is counted as its failure line asks, and sent no ending:
    // its port is gone.
    const bool failed = discarding_;
    const int open_flag = plotter ? plotter->switch_on.load() : -1;
    const PlotterLanguage* language = language_;
    if (!failed) {
        discarding_ = true;
        discarded_ = 0;
    }
    const bool whole = count_rest(std::chrono::seconds(3));
    const std::size_t rest = discarded_;
    plot_ = {};
    Interpreter::reset();
    rest_of_job_ = false;
    discarding_ = false;
    if (failed) {
        if (c)
            c->complete_failure(rest);
        return true;
    }
    if (plotter)
        plotter->switch_on = open_flag;
    if (open_flag != -1 && language) {
        // A sender the user paused is cancelled by the shutdown wherever it stands: it sends
        // what it holds first, so the wire ends on a whole instruction.
        if (c && c->controller_state() == STATE_PAUSE)
            c->resume();
        if (leaves_open(open_flag) && !language->open_end.empty())
            write_piece(language->open_end, language->open_end);
        write_piece(language->knife_up, language->knife_up);
        write_piece(language->finish_first, language->finish_first);
        write_piece(language->finish_second, language->finish_second);
    }
    if (plotter)
        plotter->switch_on = -1;
    block_refused_ = false;
    change_mode(INTERPRETER_STATE_RAPID);
    if (rest > 0 || !whole)
        link::report_job_failure(owner, fmt::format("{} before the job was done", why), rest,
                                 !whole);
    return true;
}

void PlotterInterpreter::write_piece(std::string_view text, std::string_view echo) {
    if (discarding_) {
        discarded_ += text.size();
        return;
    }
    if (const auto& out = pipe())
        out->write(text);
    if (echo_)
        echo_(echo);
}

bool PlotterInterpreter::write_start_tag() {
    Device* owner = device();
    if (!owner)
        return true;
    // Read afresh at every start tag: a type or port changed in the device manager counts
    // from the next plot. The device's `type` is what `set` and `-s` change; a store changed
    // behind it (the device manager's) wins from then on.
    const std::string stored = settings::type.stored(*owner);
    if (stored != seen_stored_type_) {
        seen_stored_type_ = stored;
        owner->attributes().set(settings::type.key, Value(stored));
    }
    if (auto* c = controller())
        c->use_port(settings::com.stored(*owner));
    language_ = find_language(settings::type.get(*owner));
    has_language_ = true;
    if (!language_)
        return false;
    write_piece(language_->start_tag, language_->start_tag);
    return true;
}

void PlotterInterpreter::write_finish_tag() {
    if (has_language_ && language_) {
        const HalvornDevice* plotter = plotter_device();
        if (plotter && leaves_open(plotter->switch_on.load()) && !language_->open_end.empty())
            write_piece(language_->open_end, language_->open_end);
        write_piece(language_->finish_first, language_->finish_first);
        write_piece(language_->finish_second, language_->finish_second);
    }
    if (auto* plotter = plotter_device())
        plotter->switch_on = -1;
}

void PlotterInterpreter::ensure_program_mode() {
    if (mode.load() == INTERPRETER_STATE_PROGRAM)
        return;
    block_refused_ = false;
    change_mode(INTERPRETER_STATE_PROGRAM);
}

void PlotterInterpreter::ensure_rapid_mode() {
    if (mode.load() == INTERPRETER_STATE_RAPID)
        return;
    const HalvornDevice* plotter = plotter_device();
    // A refused block that wrote nothing ends without a finish tag: the job sends no byte.
    const bool wrote = plotter && plotter->switch_on.load() != -1;
    if (!block_refused_ || wrote)
        write_finish_tag();
    block_refused_ = false;
    reach_refusals_.finish();
    change_mode(INTERPRETER_STATE_RAPID);
}

void PlotterInterpreter::refuse_block(const std::string& line) {
    block_refused_ = true;
    plot_ = {};
    // The rest of a job that was stopped is only counted: what it would have refused is not
    // said.
    if (discarding_)
        return;
    print_error_line(line);
    if (Device* owner = device()) {
        owner->device_root().channel("console")(line);
        mark_run_failed(*owner);
    }
}

Generator<PlotPoint> PlotterInterpreter::pulses(Generator<PlotPoint> stream) {
    while (auto p = stream.next()) {
        pulse_total += 1000.0 * p->flag;
        if (pulse_total >= 1000.0)
            pulse_total -= 1000.0;
        co_yield *p;
    }
}

Generator<PlotPoint> PlotterInterpreter::wrap(Generator<PlotPoint> stream, double sx, double sy,
                                               bool cutting) {
    Generator<PlotPoint> inner =
        cutting ? pulses(std::move(stream)) : planning::off(std::move(stream));
    if (cutting && group_modulation.load())
        inner = planning::shift(std::move(inner));
    return planning::groups(sx, sy, std::move(inner));
}

void PlotterInterpreter::plot_path(const ObjectPtr& object) {
    HalvornDevice* plotter = plotter_device();
    if (!object || block_refused_)
        return;
    if (plotter)
        if (auto* plotted = dynamic_cast<const planning::PlotPath*>(object.get())) {
            take_origin(*plotter, *plotted);
            if (refused_below_origin(*plotter, *plotted))
                return;
        }
    std::optional<PlotShape> shape =
        plotter ? plotter->read_shape(*object) : read_plot_shape_object(*object);
    if (!shape)
        return;
    geom::Path path = std::move(shape->path);
    if (shape->image_box) {
        const geom::BBox& b = *shape->image_box;
        path = geom::Path();
        path.move_to({b.min_x, b.min_y})
            .line_to({b.min_x, b.max_y})
            .line_to({b.max_x, b.max_y})
            .line_to({b.max_x, b.min_y})
            .close();
    }
    if (path.empty())
        return;
    if (refused_out_of_reach(path, *object))
        return;
    if (auto first = path.first_point())
        goto_by(first->x - position_x(), first->y - position_y());
    const double angle = plotter ? plotter->angle_value() : settings::angle_value.fallback;
    const double close = plotter ? plotter->close_value() : settings::close_value.fallback;
    plot_ = wrap(planning::CurvePlotter::plot_path(std::move(path), angle, close), position_x(),
                 position_y(), true);
}

void PlotterInterpreter::take_origin(HalvornDevice& plotter, const planning::PlotPath& plotted) {
    const planning::DesignPtr& design = plotted.design();
    HalvornDevice::Origin origin = plotter.origin();
    // A scene emptied since the origin was taken holds other designs: the origin is taken
    // afresh from this one.
    if (design && design->scenes != origin.scenes) {
        origin = HalvornDevice::Origin{};
        origin.scenes = design->scenes;
        origin.loads = design->loads;
    }
    // A design loaded since the origin was taken places the vertical origin afresh; the
    // horizontal one keeps its first value, so the designs of one scene line up.
    if (design && design->loads != origin.loads) {
        origin.loads = design->loads;
        origin.min_y.reset();
        origin.max_y.reset();
    }
    if (origin.min_x && origin.min_y) {
        plotter.set_origin(origin);
        return;
    }
    // The design's box travels with the path, taken when the job started. With nothing
    // bounded there is no origin to take: (0, 0) is used and nothing is kept, so the next
    // plot looks again.
    const std::optional<geom::BBox> box = plotted_bounds(plotted);
    if (!box)
        return;
    if (!origin.min_x)
        origin.min_x = box->min_x;
    origin.min_y = box->min_y;
    origin.max_y = box->max_y;
    plotter.set_origin(origin);
}

std::optional<geom::BBox>
PlotterInterpreter::plotted_bounds(const planning::PlotPath& plotted) const {
    const planning::DesignPtr& design = plotted.design();
    if (!design || !design->bounds)
        return std::nullopt;
    const auto [reach_x, reach_y] = reach();
    auto within = [&](const geom::BBox& b) {
        return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) &&
               std::isfinite(b.max_y) &&
               std::max(std::abs(b.min_x), std::abs(b.max_x)) <= reach_x &&
               std::max(std::abs(b.min_y), std::abs(b.max_y)) <= reach_y;
    };
    if (within(*design->bounds) || design->parts.empty())
        return design->bounds;
    // Some element lies beyond the reach and is refused when its turn comes: the origin comes
    // from the ones that are plotted, or the refused one would carry them off the bed.
    geom::BBox box;
    for (const geom::BBox& part : design->parts)
        if (within(part))
            box.include(part);
    if (box.empty())
        return std::nullopt;
    return box;
}

bool PlotterInterpreter::refused_below_origin(const HalvornDevice& plotter,
                                              const planning::PlotPath& plotted) {
    const HalvornDevice::Origin origin = plotter.origin();
    const std::optional<geom::BBox> box = plotted_bounds(plotted);
    if (!box || !origin.min_x || !origin.min_y)
        return false;
    // How far the design's nearest edge, as shifted, would be sent below 0; a whole unit or
    // more is a negative coordinate. The knife's corner spurs may still reach a few tenths of a
    // millimetre past the design's box; they are part of every cut of a corner.
    const double past_x = std::trunc(*origin.min_x) - (box->min_x + shift_x_);
    const double past_y = std::trunc(*origin.min_y) - (box->min_y + shift_y_);
    if (!(past_x >= 1.0) && !(past_y >= 1.0))
        return false;
    std::string reach;
    if (past_x >= 1.0)
        reach = fmt::format("{:.1f} mm to the left", past_x / geom::SCENE_UNITS_PER_MM);
    if (past_y >= 1.0)
        reach += fmt::format("{}{:.1f} mm upward", reach.empty() ? "" : " and ",
                             past_y / geom::SCENE_UNITS_PER_MM);
    refuse_block(fmt::format(
        "Job refused: the design reaches {} past the plotter's origin, where the plotter takes "
        "no coordinate; nothing of it was sent. The origin holds for every design of one scene, "
        "so that copies line up: empty the scene (File > New, or `element * delete`) and load "
        "the design again to start afresh.",
        reach));
    return true;
}

std::pair<double, double> PlotterInterpreter::reach() const {
    const double factor = plot_reach_factor_.get();
    return {factor * static_cast<double>(bed_width_.get()) * geom::SCENE_UNITS_PER_MM,
            factor * static_cast<double>(bed_height_.get()) * geom::SCENE_UNITS_PER_MM};
}

bool PlotterInterpreter::refused_out_of_reach(const geom::Path& path, const Object& object) {
    Device* owner = device();
    if (!owner)
        return false;
    const double factor = plot_reach_factor_.get();
    const auto [reach_x, reach_y] = reach();
    auto problem = planning::reach_problem(path, reach_x, reach_y);
    if (!problem)
        return false;
    auto* plotted = dynamic_cast<const planning::PlotPath*>(&object);
    const std::string name = plotted && !plotted->element_name().empty()
                                 ? plotted->element_name()
                                 : std::string("a path");
    const std::string line = fmt::format(
        "Refused {}: {} (more than plot_reach_factor = {:g} times the bed); it is not plotted.",
        name, *problem, factor);
    reach_refusals_.say("Refused shapes beyond the plotter's reach", line);
    if (auto* kernel = dynamic_cast<Kernel*>(&owner->device_root()))
        kernel->set_exit_status(1);
    return true;
}

void PlotterInterpreter::say_refusal(std::string_view line) {
    print_error_line(line);
    if (Device* owner = device())
        owner->device_root().channel("console")(line);
}

void PlotterInterpreter::plot_raster(const ObjectPtr& object) {
    auto* raster = dynamic_cast<const planning::PlotRaster*>(object.get());
    if (!raster || !raster->shared())
        return;
    plot_ = wrap(planning::singles(raster_points(raster->plotter().plot())), position_x(),
                 position_y(), true);
}

void PlotterInterpreter::set_directions(bool left, bool top, bool x_dir, bool y_dir) {
    properties = link::direction_bits(left, top, x_dir, y_dir);
}

void PlotterInterpreter::set_position(double x, double y) {
    // The head stays where it is; from here on it is said to stand at (x, y), so every point
    // sent is moved by what that declaration changed. The shift is kept in whole units: the
    // bookkeeping keeps the fraction a plot ended on (a move rounds the step, not the target),
    // and a shift must not carry it, nor a fractional declaration, into every copy's numbers.
    shift_x_ += std::nearbyint(position_x() - x);
    shift_y_ += std::nearbyint(position_y() - y);
    set_current_position(x, y);
}

void PlotterInterpreter::goto_position(double x, double y) {
    if (is_relative.load())
        goto_by(x, y);
    else
        goto_by(x - position_x(), y - position_y());
}

void PlotterInterpreter::goto_by(double dx, double dy) {
    if (dx == 0 && dy == 0)
        return;
    dx = std::nearbyint(dx);
    dy = std::nearbyint(dy);
    const double old_x = position_x();
    const double old_y = position_y();
    // The whole (dx, dy) in every mode: dropping a part would put the head, and the next
    // element's first cut, somewhere the plotter never went.
    if (dx > 0)
        unset_prop(link::DIRECTION_FLAG_LEFT);
    else if (dx < 0)
        set_prop(link::DIRECTION_FLAG_LEFT);
    if (dy > 0)
        unset_prop(link::DIRECTION_FLAG_TOP);
    else if (dy < 0)
        set_prop(link::DIRECTION_FLAG_TOP);
    const double x = old_x + dx;
    const double y = old_y + dy;
    set_current_position(x, y);
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
    if (Device* owner = device())
        owner->signal(INTERPRETER_POSITION_SIGNAL,
                      {Value(x), Value(y), Value(old_x), Value(old_y)});
}

void PlotterInterpreter::home(std::span<const Value> values) {
    Device* owner = device();
    double hx = 0;
    double hy = 0;
    if (home_right_.get())
        hx = std::trunc(static_cast<double>(bed_width_.get()) * geom::SCENE_UNITS_PER_MM);
    if (home_bottom_.get())
        hy = std::trunc(static_cast<double>(bed_height_.get()) * geom::SCENE_UNITS_PER_MM);
    const double old_x = position_x();
    const double old_y = position_y();
    set_current_position(hx, hy);
    properties = 0;
    mode = INTERPRETER_STATE_RAPID; // leaving program mode here writes no finish tag
    block_refused_ = false;
    std::int64_t ax = home_adjust_x_.get();
    std::int64_t ay = home_adjust_y_.get();
    if (values.size() > 0)
        if (auto v = whole_number(values[0]))
            ax = *v;
    if (values.size() > 1)
        if (auto v = whole_number(values[1]))
            ay = *v;
    if (ax != 0 || ay != 0) {
        goto_by(static_cast<double>(ax), static_cast<double>(ay));
        set_current_position(hx, hy);
    }
    if (owner) {
        owner->signal(INTERPRETER_MODE_SIGNAL, {Value(INTERPRETER_STATE_RAPID)});
        owner->signal(INTERPRETER_POSITION_SIGNAL,
                      {Value(hx), Value(hy), Value(old_x), Value(old_y)});
    }
}

void PlotterInterpreter::pause() {
    if (auto* c = controller())
        c->pause();
}

void PlotterInterpreter::resume() {
    if (auto* c = controller())
        c->resume();
}

void PlotterInterpreter::reset() {
    drop_plot_ = true;
    Interpreter::reset();
    if (auto* c = controller())
        c->abort();
}

void PlotterInterpreter::pause_resume() {
    auto* c = controller();
    if (c && c->controller_state() == STATE_PAUSE)
        resume();
    else
        pause();
}

void PlotterInterpreter::update_codes() {
    const auto letters = link::direction_letters(swap_xy_.get(), flip_x_.get(), flip_y_.get());
    CODE_RIGHT = letters.right;
    CODE_LEFT = letters.left;
    CODE_TOP = letters.top;
    CODE_BOTTOM = letters.bottom;
}

} // namespace vantrel::plotter
