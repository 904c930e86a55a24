// The snapshot is taken under the model lock and handed to the coroutine by value.
#include "planning/operation_stream.h"

#include "kernel/elements/model_lock.h"
#include "planning/plot_objects.h"
#include "planning/raster_plotter_pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::planning {
namespace {

using elements::LaserOperation;

Command bare(int code) {
    return Command(code);
}
// Commands are built outside the coroutines: g++ 12 cannot keep a braced list in a coroutine
// frame.
Command with(int code, Value a) {
    return Command(code, std::vector<Value>{std::move(a)});
}
Command with(int code, Value a, Value b) {
    return Command(code, std::vector<Value>{std::move(a), std::move(b)});
}
Command with(int code, bool a, bool b, bool c, bool d) {
    return Command(code, std::vector<Value>{a, b, c, d});
}

// The fields the streams read, copied with the geometry.
struct Settings {
    std::string operation;
    double speed;
    double power;
    std::optional<double> dratio;
    std::optional<std::int64_t> acceleration;
    std::int64_t raster_step;
    std::int64_t raster_direction;
    bool raster_swing;
    std::int64_t overscan;
    // How many times the operation's shapes are run, one whole run after another.
    std::int64_t runs;
};

Settings settings_of(const LaserOperation& op) {
    Settings s;
    s.operation = op.operation;
    s.speed = op.speed;
    s.power = op.power;
    if (op.dratio_custom)
        s.dratio = op.dratio;
    if (op.acceleration_custom)
        s.acceleration = op.acceleration;
    s.raster_step = op.raster_step;
    s.raster_direction = op.raster_direction;
    s.raster_swing = op.raster_swing;
    s.overscan = elements::overscan_whole(op.overscan);
    // The passes are a field of the operation, so they are saved with the design and cut again
    // when it is opened; a count below one still runs the operation once.
    s.runs = op.passes_custom ? std::max<std::int64_t>(1, op.passes) : 1;
    return s;
}

Value optional_value(const std::optional<double>& v) {
    return v ? Value(*v) : Value();
}
Value optional_value(const std::optional<std::int64_t>& v) {
    return v ? Value(*v) : Value();
}

// --- vector stream ---

struct VectorSnapshot {
    Settings settings;
    std::optional<geom::Point> lead_in;
    std::vector<std::shared_ptr<const geom::Path>> paths; // one per element, in scene units
    std::vector<PlotPath::Name> names;                    // of those elements, for messages
    DesignPtr design;
};

// The element's id when it has one, else its place in the operation.
std::string element_name(const elements::Element& e, std::size_t position) {
    if (const std::string* id = e.values.find("id"); id && !id->empty())
        return fmt::format("element '{}'", *id);
    // The text form writes out the whole path; a large one is named by its size instead, so
    // a job's snapshot never writes a design's worth of path data it will most likely not show.
    if (auto path = e.path(); path && path->size() > 64)
        return fmt::format("element {} of the operation (a path of {} segments)", position,
                           path->size());
    return fmt::format("element {} of the operation ({})", position, e.repr());
}

// Whether the element plots its own path as it stands: no placement to apply and no Move
// alone to leave out.
bool plots_as_it_stands(const elements::Element& e) {
    const geom::Path* path = e.path();
    if (!path || !e.matrix.is_identity())
        return false;
    for (std::size_t i = 0; i < path->size(); ++i)
        if (geom::Path::is_lone_move(path->segments(), i))
            return false;
    return true;
}

VectorSnapshot vector_snapshot(const LaserOperation& op, DesignPtr design,
                               StreamGeometry geometry) {
    VectorSnapshot snap{settings_of(op), std::nullopt, {}, {}, std::move(design)};
    snap.paths.reserve(op.children.size());
    std::size_t position = 0;
    for (const auto& e : op.children) {
        ++position;
        if (!e)
            continue;
        snap.names.push_back(std::make_shared<const std::string>(element_name(*e, position)));
        std::shared_ptr<const geom::Path> path;
        if (geometry == StreamGeometry::in_place && plots_as_it_stands(*e)) {
            path = std::shared_ptr<const geom::Path>(e, e->path());
        } else {
            geom::Path plotted = e->plot_path();
            // Subpaths that are a Move alone are left out whatever made the path (the
            // console, a loader, a plug-in): the knife would go down on their point.
            plotted.drop_lone_moves();
            path = std::make_shared<const geom::Path>(std::move(plotted));
        }
        if (snap.paths.empty()) {
            if (e->is_image()) {
                if (auto box = e->transformed_bbox())
                    snap.lead_in = box->min();
            } else if (!path->empty()) {
                snap.lead_in = geom::end_point(path->segments().front());
            }
        }
        snap.paths.push_back(std::move(path));
    }
    return snap;
}

int jog_code(int jog) {
    if (jog == 0)
        return COMMAND_JOG;
    if (jog == 1)
        return COMMAND_JOG_SWITCH;
    return COMMAND_JOG_FINISH;
}

Generator<Command> vector_stream(VectorSnapshot snap, bool rapid, int jog) {
    const auto& s = snap.settings;
    co_yield bare(COMMAND_MODE_RAPID);
    co_yield bare(COMMAND_SET_ABSOLUTE);
    co_yield with(COMMAND_SET_SPEED, s.speed);
    co_yield with(COMMAND_SET_STEP, 0);
    co_yield with(COMMAND_SET_POWER, s.power);
    co_yield with(COMMAND_SET_D_RATIO, optional_value(s.dratio));
    co_yield with(COMMAND_SET_ACCELERATION, optional_value(s.acceleration));
    if (snap.lead_in)
        co_yield with(COMMAND_MOVE, snap.lead_in->x, snap.lead_in->y);
    co_yield bare(COMMAND_MODE_PROGRAM);
    const int jog_command = jog_code(jog);
    for (std::int64_t run = 0; run < s.runs; ++run)
        for (std::size_t index = 0; index < snap.paths.size(); ++index) {
            const auto& path = snap.paths[index];
            const PlotPath::Name& name = snap.names[index];
            if (!rapid) {
                co_yield with(COMMAND_PLOT, std::make_shared<PlotPath>(path, snap.design, name));
                continue;
            }
            // Subpaths one at a time, so a path of a million segments is never split up front.
            const auto& segs = path->segments();
            std::size_t begin = 0;
            while (begin < segs.size()) {
                std::size_t end = begin + 1;
                while (end < segs.size() && !std::holds_alternative<geom::Move>(segs[end]))
                    ++end;
                geom::Path sub(
                    std::vector<geom::Segment>(segs.begin() + begin, segs.begin() + end));
                if (auto move = std::get_if<geom::Move>(&sub.segments().front()))
                    move->start.reset();
                const geom::Point first = geom::end_point(sub.segments().front());
                co_yield with(jog_command, first.x, first.y);
                co_yield with(COMMAND_PLOT, std::make_shared<PlotPath>(
                                                std::make_shared<const geom::Path>(std::move(sub)),
                                                snap.design, name));
                begin = end;
            }
        }
    co_yield bare(COMMAND_MODE_RAPID);
}

// --- raster stream ---

struct RasterImage {
    std::shared_ptr<const image::Image> image;
    std::int64_t step;
    double offset_x, offset_y;
};

struct RasterSnapshot {
    Settings settings;
    std::vector<RasterImage> images;
};

RasterSnapshot raster_snapshot(const LaserOperation& op) {
    RasterSnapshot snap{settings_of(op), {}};
    const bool own_step = op.operation == "Raster";
    for (const auto& e : op.children) {
        if (!e || !e->is_image() || !e->image()->image)
            continue;
        const std::int64_t step =
            own_step ? op.raster_step : e->int_value("raster_step").value_or(1);
        snap.images.push_back({e->image()->image, step, e->matrix.e, e->matrix.f});
    }
    return snap;
}

// The power fraction of a raw pixel (0 no mark, 1 full) for each mode, as a lookup where the
// raw value is a byte.
PixelFilter pixel_filter(const image::Image& img) {
    using image::Mode;
    switch (img.mode()) {
    case Mode::one_bit:
    case Mode::grey:
        return [](std::int32_t v) { return (255 - (v & 0xff)) / 255.0; };
    case Mode::palette: {
        auto table = std::make_shared<std::array<double, 256>>();
        table->fill(1.0);
        const auto& palette = img.palette();
        for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
            (*table)[i] = 1.0 - (palette[i].r + palette[i].g + palette[i].b) / 765.0;
        return [table](std::int32_t v) { return (*table)[v & 0xff]; };
    }
    case Mode::rgb:
        return [](std::int32_t v) {
            const auto u = static_cast<std::uint32_t>(v);
            return 1.0 - (((u >> 16) & 0xff) + ((u >> 8) & 0xff) + (u & 0xff)) / 765.0;
        };
    case Mode::rgba:
        return [](std::int32_t v) {
            const auto u = static_cast<std::uint32_t>(v);
            const double dark =
                1.0 - (((u >> 24) & 0xff) + ((u >> 16) & 0xff) + ((u >> 8) & 0xff)) / 765.0;
            return dark * (u & 0xff) / 255.0;
        };
    }
    return {};
}

int raster_flags(std::int64_t direction, bool swing) {
    int flags = 0;
    switch (direction) {
    case 0:
    case 4:
        flags = X_AXIS | TOP;
        break;
    case 1:
        flags = X_AXIS | BOTTOM;
        break;
    case 2:
        flags = Y_AXIS | RIGHT;
        break;
    case 3:
        flags = Y_AXIS | LEFT;
        break;
    default:
        break;
    }
    if (swing)
        flags |= UNIDIRECTIONAL;
    return flags;
}

Generator<Command> raster_stream(RasterSnapshot snap) {
    const auto& s = snap.settings;
    co_yield bare(COMMAND_MODE_RAPID);
    co_yield bare(COMMAND_SET_ABSOLUTE);
    co_yield with(COMMAND_SET_SPEED, s.speed);
    co_yield with(COMMAND_SET_POWER, s.power);
    co_yield with(COMMAND_SET_D_RATIO, Value());
    co_yield with(COMMAND_SET_ACCELERATION, optional_value(s.acceleration));
    const int flags = raster_flags(s.raster_direction, s.raster_swing);
    for (std::int64_t run = 0; run < s.runs; ++run)
        for (const auto& item : snap.images) {
            co_yield with(COMMAND_SET_STEP, item.step);
            auto pixels = std::make_shared<ImagePixels>(item.image);
            auto filter = pixel_filter(*item.image);
            const int w = item.image->width(), h = item.image->height();
            // A step outside int is one the plotter refuses too; it says why.
            const int step = item.step > 0 && item.step <= INT32_MAX ? int(item.step) : 0;
            std::vector<int> passes;
            passes.push_back(flags);
            if (s.raster_direction == 4) {
                int cross = flags | Y_AXIS | BOTTOM;
                if (h % 2 == 1 && !(flags & UNIDIRECTIONAL))
                    cross |= RIGHT;
                passes.push_back(cross);
            }
            for (int traversal : passes) {
                auto plotter = std::make_shared<const RasterPlotter>(
                    pixels, w, h, traversal, 0.0, Overscan(double(s.overscan)), item.offset_x,
                    item.offset_y, step, filter);
                const auto [x, y] = plotter->initial_position_in_scene();
                const auto d = plotter->initial_direction();
                co_yield bare(COMMAND_MODE_RAPID);
                co_yield with(COMMAND_MOVE, x, y);
                co_yield with(COMMAND_SET_DIRECTION, d.start_right, d.start_bottom, d.x_lines,
                              d.y_lines);
                co_yield bare(COMMAND_MODE_PROGRAM);
                co_yield with(COMMAND_RASTER, std::make_shared<PlotRaster>(plotter));
            }
        }
    co_yield bare(COMMAND_MODE_RAPID);
}

Generator<Command> no_stream() {
    co_return;
}

} // namespace

Generator<Command> operation_commands(const LaserOperation& operation, bool rapid_between, int jog,
                                      std::optional<geom::BBox> design_bounds) {
    return operation_commands(
        operation, rapid_between, jog,
        design_bounds ? std::make_shared<const DesignAtStart>(DesignAtStart{design_bounds, {}, 0})
                      : DesignPtr());
}

Generator<Command> operation_commands(const LaserOperation& operation, bool rapid_between, int jog,
                                      DesignPtr design, StreamGeometry geometry) {
    auto lock = elements::lock_model();
    const std::string& kind = operation.operation;
    if (kind == "Cut" || kind == "Engrave")
        return vector_stream(vector_snapshot(operation, std::move(design), geometry), rapid_between,
                             jog);
    if (kind == "Raster" || kind == "Image")
        return raster_stream(raster_snapshot(operation));
    return no_stream();
}

} // namespace vantrel::planning
