/*
 * Implements the laser operation's keyword construction, deep copy, tree text and time estimate,
 * plus the helper that turns an overscan into pixels. Both constructors send each keyword through
 * set_keyword in the order given. The copy constructor copies fields one at a time under the model
 * lock, leaves status_value and deco at their defaults, and clones each non-null child. text and
 * estimate_text also take the model lock before reading fields and children.
 */
#include "kernel/elements/laser_operation.h"

#include "kernel/base/textform.h"
#include "kernel/elements/model_lock.h"
#include "platform/geom/scene_units.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::elements {
namespace {

// Both kinds get the direction and overscan parts of text and the pixel-based time estimate.
bool is_raster_kind(std::string_view kind) {
    return kind == "Raster" || kind == "Image";
}

// A stream's time in seconds as "h:mm:ss", each part truncated.
std::string clock_text(double seconds) {
    // NaN, infinite, negative or above 1e15 seconds gives "Unknown". The upper bound keeps the
    // cast to int64 in range.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e15)
        return "Unknown";
    // A microsecond of rounding error must not cost a whole second: 100 mm at 1 mm/s is
    // 3937.01 / 39.3701, which lands a hair below 100.
    auto total = static_cast<std::int64_t>(seconds + 1e-6);
    // Hours are not wrapped at 24: 10900 s gives "3:01:40".
    return fmt::format("{}:{:02}:{:02}", total / 3600, (total / 60) % 60, total % 60);
}

// The picture's own step, else its value "raster_step", else 1.
std::int64_t image_step(const Element& element) {
    // The picture's step wins only when it is set and non-zero. int_value reads the element's
    // "raster_step" value, which the estimate test sets as the text "2".
    if (auto i = element.image(); i && i->raster_step)
        return *i->raster_step;
    return element.int_value("raster_step").value_or(1);
}

} // namespace

// An integer is returned as is. A text must be only a decimal number: from_chars skips no spaces
// and must reach the end, so "10%", " 4" or "" give 20, while "-5" gives -5.
std::int64_t overscan_whole(const OverscanValue& overscan) {
    if (auto i = std::get_if<std::int64_t>(&overscan))
        return *i;
    const auto& text = std::get<std::string>(overscan);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return 20;
    return value;
}

// set_keyword's result is ignored. If a name appears twice, the later entry wins when its value
// converts.
LaserOperation::LaserOperation(const Keywords& keywords) {
    for (const auto& [name, value] : keywords)
        set_keyword(name, value);
}

// A null element leaves the operation without children.
LaserOperation::LaserOperation(const ElementPtr& element, const Keywords& keywords)
    : LaserOperation(keywords) {
    if (element)
        children.push_back(element);
}

// The bases are built fresh, not copied. Fields are read under the lock because the source may be
// a live operation. Null children are skipped, so the copy can hold fewer elements than the
// source.
LaserOperation::LaserOperation(const LaserOperation& other)
    : Object()
    , Reflectable() {
    auto lock = lock_model();
    operation = other.operation;
    output = other.output;
    show = other.show;
    color = other.color;
    speed = other.speed;
    power = other.power;
    dratio_custom = other.dratio_custom;
    dratio = other.dratio;
    acceleration_custom = other.acceleration_custom;
    acceleration = other.acceleration;
    raster_step = other.raster_step;
    raster_direction = other.raster_direction;
    raster_swing = other.raster_swing;
    raster_preference_top = other.raster_preference_top;
    raster_preference_right = other.raster_preference_right;
    raster_preference_left = other.raster_preference_left;
    raster_preference_bottom = other.raster_preference_bottom;
    overscan = other.overscan;
    advanced = other.advanced;
    dot_length_custom = other.dot_length_custom;
    dot_length = other.dot_length;
    group_pulses = other.group_pulses;
    passes_custom = other.passes_custom;
    passes = other.passes;
    rapid = other.rapid;
    children.reserve(other.children.size());
    for (const auto& e : other.children)
        if (e)
            children.push_back(e->clone());
}

std::string LaserOperation::text() const {
    auto lock = lock_model();
    // A disabled operation starts with "(Disabled) ", e.g. "(Disabled) Cut 600mm/s 1000ppi".
    std::string out = output ? "" : "(Disabled) ";
    out += operation.empty() ? "Unknown" : operation;
    // Only "Raster" gets its step appended, e.g. "Raster2". "Image" gets no number.
    if (operation == "Raster")
        out += std::to_string(raster_step);
    // %g drops trailing zeros: 600 gives "600mm/s", 12.5 gives "12.5mm/s".
    out += format_text(" %gmm/s", {speed});
    const bool raster = is_raster_kind(operation);
    if (raster) {
        out += raster_swing ? " -" : " =";
        static constexpr const char* directions[] = {"T2B", "B2T", "R2L", "L2R", "X"};
        // Directions 0 to 4 index the name table. Any other number is shown as itself: 7 gives
        // "=7".
        if (raster_direction >= 0 && raster_direction <= 4)
            out += directions[raster_direction];
        else
            out += std::to_string(raster_direction);
    }
    out += format_text(" %gppi", {power});
    if (raster) {
        // A text overscan is shown as written, "±10%"; an integer as its digits, "±20".
        if (auto t = std::get_if<std::string>(&overscan))
            out += " ±" + *t;
        else
            out += " ±" + std::to_string(std::get<std::int64_t>(overscan));
    }
    // Each flag adds its own part, in this fixed order: d, a, passes, dot.
    if (dratio_custom)
        out += format_text(" d:%g", {dratio});
    if (acceleration_custom)
        out += fmt::format(" a:{}", acceleration);
    if (passes_custom)
        out += fmt::format(" passes: {}", passes);
    if (dot_length_custom)
        out += fmt::format(" dot: {}", dot_length);
    return out;
}

std::string LaserOperation::repr() const {
    return "LaserOperation('" + text() + "')";
}

std::string LaserOperation::estimate_text() const {
    auto lock = lock_model();
    // Scene units per second. The children's path lengths are in scene units, so dividing by this
    // gives seconds.
    const double rate = geom::SCENE_UNITS_PER_MM * speed;
    // A speed the operation window let through as 0 (or less) never ends: no estimate.
    if (!(rate > 0))
        return "Unknown";
    if (operation == "Cut" || operation == "Engrave") {
        double seconds = 0.0;
        for (const auto& e : children) {
            if (!e || !e->is_path())
                continue;
            // The path is measured after the element's matrix is applied. For example, a 100 mm
            // line at 1 mm/s adds 100 s, shown as "0:01:40".
            seconds += e->path()->transformed(e->matrix).length(0.01, 2) / rate;
        }
        return clock_text(seconds);
    }
    if (is_raster_kind(operation)) {
        double seconds = 0.0;
        for (const auto& e : children) {
            if (!e || !e->is_image() || !e->image()->image)
                continue;
            const auto& img = *e->image()->image;
            // Width times height times step, divided by the rate. A 60 x 10 picture with step 2,
            // at a rate of 1 per second, gives 1200 s, shown as "0:20:00".
            seconds += double(img.width()) * img.height() * double(image_step(*e)) / rate;
        }
        return clock_text(seconds);
    }
    // Any other kind, including the default "Unknown", has no estimate.
    return "Unknown";
}

} // namespace vantrel::elements
