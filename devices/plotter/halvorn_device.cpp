/*
 * Implements the serial cutting-plotter device. Construction names it and seeds current_x and
 * current_y. initialize_device() then registers the settings, turns the stored compensation texts
 * into live reals, resets any out-of-range stored value to its default, signals the bed size and
 * opens the controller, the interpreter and the spooler in that order. set_attr() rejects unknown
 * plotter languages and out-of-range numbers before the base class stores anything. The origin and
 * the shape-reader hook are shared across threads under mutex_.
 */
#include "devices/plotter/halvorn_device.h"

#include "devices/plotter/plotter_controller.h"
#include "devices/plotter/plotter_interpreter.h"
#include "devices/plotter/plotter_language.h"
#include "devices/plotter/plotter_settings.h"
#include "kernel/base/errors.h"
#include "kernel/base/output.h"
#include "kernel/kernel.h"

#include <charconv>
#include <fmt/format.h>

namespace vantrel::plotter {
namespace {

// The whole text must parse as a number: "1.5" gives 1.5, while "abc", "1.5mm" and "" give
// nullopt.
std::optional<double> parse_real(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// The registry names stay as they are for compatibility with the other modules that look them up,
// while the C++ classes behind them are the plotter's own.
PlotterModules standard_plotter_modules() {
    return {class_entry<PlotterController>("LhystudioController"),
            class_entry<PlotterInterpreter>("LhymicroInterpreter")};
}

// Reads only planning::PlotPath objects; anything else gives nullopt, leaving other object types
// to a reader set with set_shape_reader.
std::optional<PlotShape> read_plot_shape_object(const Object& object) {
    if (auto* plotted = dynamic_cast<const planning::PlotPath*>(&object))
        return PlotShape{plotted->path(), std::nullopt};
    return std::nullopt;
}

// Positional 0 may name the root device; without it the opener is the root.
HalvornDevice::HalvornDevice(Device& opener, const OpenArgs& args, PlotterModules modules)
    : HalvornDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                    args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr),
                    std::move(modules)) {}

HalvornDevice::HalvornDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config,
                             PlotterModules modules)
    : Device(root, uid, std::move(config))
    , modules_(std::move(modules)) {
    set_device_name("halvorn");
    set_device_location("COM");
    attributes().set("current_x", Value(0));
    attributes().set("current_y", Value(0));
}

std::string HalvornDevice::repr() const {
    return fmt::format("halvornDevice(uid='{}')", uid());
}

// Registers the standard plotter classes even when this device was built with other modules,
// because only the registry entries are shared.
void HalvornDevice::sub_register(Device& device) {
    const PlotterModules modules = standard_plotter_modules();
    device.register_module("LhymicroInterpreter", modules.interpreter);
    device.register_module("LhystudioController", modules.controller);
}

void HalvornDevice::initialize_device(Device& root, Channel& channel) {
    namespace s = settings;
    // Each setting is registered with on(), which must happen before get_attr can return its
    // stored or default value.
    for (const auto* flag : {&s::mock, &s::autolock, &s::autohome, &s::autobeep, &s::autostart, &s::rotary})
        flag->on(*this);
    for (const auto* count : {&s::usb_index, &s::packet_count, &s::rejected_count})
        count->on(*this);
    s::board.on(*this);
    s::type.on(*this);
    s::scale_x.on(*this);
    s::scale_y.on(*this);
    const auto width = s::bed_width.on(*this);
    const auto height = s::bed_height.on(*this);
    // The compensations are stored as text and live as reals in mm.
    setting(ValueType::Text, s::angle_value.key, Value(fmt::format("{}", s::angle_value.fallback)));
    setting(ValueType::Text, s::close_value.key, Value(fmt::format("{}", s::close_value.fallback)));

    // A fresh session starts with no pen memory (-1).
    switch_on = -1;
    // Example: a stored "abc" for angle_value becomes the default 0.38, while a stored "1.5" for
    // close_value becomes 1.5.
    set_live_compensation(s::angle_value.key, s::angle_value.fallback);
    set_live_compensation(s::close_value.key, s::close_value.fallback);
    // Before the modules take their handles: none of them ever sees a stored value out of range.
    s::for_each_ranged_setting([this](const auto& setting) { keep_in_range(setting); });

    signal("bed_size", {Value(width.get()), Value(height.get())});

    // The controller is opened first, as "pipe", because the interpreter receives it through its
    // "pipe" keyword.
    auto pipe = std::dynamic_pointer_cast<Pipe>(
        open_class("module", modules_.controller.class_name, modules_.controller, {},
                   OpenOptions{"pipe", {}}));
    OpenArgs interpreter_args;
    interpreter_args.keywords.set("pipe", std::any(pipe));
    open_class("module", modules_.interpreter.class_name, modules_.interpreter,
               std::move(interpreter_args), OpenOptions{"interpreter", {}});
    open("module", "Spooler", {}, OpenOptions{"spooler", {}});
}

// Example: any spelling that find_language accepts is stored under the language's own name. An
// unknown type throws and leaves the old value in place.
SetResult HalvornDevice::set_attr(std::string_view name, Value value) {
    if (name == settings::type.key && value.is_text()) {
        const PlotterLanguage* language = find_language(value.as_text());
        if (!language)
            throw ValueError(fmt::format("{}; the type stays {}.",
                                         unknown_language_text(value.as_text()),
                                         settings::type.get(*this)));
        value = Value(std::string(language->name));
    }
    // Every ranged setting is visited, but only the one whose key matches name is checked; an
    // out-of-range value throws before Device::set_attr runs.
    settings::for_each_ranged_setting([&](const auto& setting) {
        if (name != setting.key)
            return;
        if (auto outside = setting.outside_range(value))
            throw ValueError(fmt::format("{}; {} stays {}.", *outside, setting.key,
                                         setting.text(setting.get(*this))));
    });
    return Device::set_attr(name, std::move(value));
}

// The base set_attr is called directly, bypassing this class's range check, because the default is
// taken to be in range.
template <class T> void HalvornDevice::keep_in_range(const DeviceSetting<T>& setting) {
    setting.on(*this);
    const auto value = get_attr(setting.key);
    const auto outside = value ? setting.outside_range(*value) : std::nullopt;
    if (!outside)
        return;
    print_error_line(fmt::format("Device {}: the stored {}; the default {} is used.", uid(),
                                 *outside, setting.text(setting.fallback)));
    Device::set_attr(setting.key, Value(setting.fallback));
    // The next start reads the default too, and no reader of the store meets the old value.
    write_persistent(setting.key, Value(setting.fallback));
}

// The kernel's stop reason is used only when the root is a Kernel and it has one; otherwise a
// generic text is passed to cut_short.
void HalvornDevice::shutdown(Channel& channel) {
    // On the device's own thread, once its scheduler has stopped: the interpreter is between
    // two ticks.
    if (auto interpreter = find_as<PlotterInterpreter>("module", "interpreter")) {
        const auto* kernel = dynamic_cast<const Kernel*>(&device_root());
        const std::optional<std::string> why = kernel ? kernel->stop_reason() : std::nullopt;
        interpreter->cut_short(why ? *why : "the device was shut down");
    }
    Device::shutdown(channel);
}

// Writes a real in every case: a number string is parsed, a numeric value is converted, and
// anything else, including a missing value, takes the fallback.
void HalvornDevice::set_live_compensation(std::string_view key, double fallback) {
    const auto value = get_attr(key);
    std::optional<double> mm;
    if (value && value->is_text())
        mm = parse_real(value->as_text());
    else if (value && value->is_number())
        mm = value->to_real();
    // Unchecked here: a length out of range is replaced with the other stored values.
    Device::set_attr(key, Value(mm.value_or(fallback)));
}

// A missing value, or one that does not convert to a real, gives the setting's fallback.
double HalvornDevice::angle_value() const {
    const auto v = get_attr(settings::angle_value.key);
    return v ? v->to_real().value_or(settings::angle_value.fallback)
             : settings::angle_value.fallback;
}

double HalvornDevice::close_value() const {
    const auto v = get_attr(settings::close_value.key);
    return v ? v->to_real().value_or(settings::close_value.fallback)
             : settings::close_value.fallback;
}

// Goes through this class's set_attr, so a length outside the setting's declared range throws
// ValueError.
void HalvornDevice::set_angle_value(double mm) {
    set_attr(settings::angle_value.key, Value(mm));
}
void HalvornDevice::set_close_value(double mm) {
    set_attr(settings::close_value.key, Value(mm));
}

// Returns a copy taken under the lock, so a caller never reads a half-written origin.
HalvornDevice::Origin HalvornDevice::origin() const {
    std::lock_guard lock(mutex_);
    return origin_;
}

void HalvornDevice::set_origin(Origin origin) {
    std::lock_guard lock(mutex_);
    origin_ = origin;
}

// Leaves min_x, loads and scenes untouched.
void HalvornDevice::set_vertical_extent(double min_y, double max_y) {
    std::lock_guard lock(mutex_);
    origin_.min_y = min_y;
    origin_.max_y = max_y;
}

void HalvornDevice::set_shape_reader(ShapeReader reader) {
    std::lock_guard lock(mutex_);
    shape_reader_ = std::move(reader);
}

// The reader is copied under the lock and called after it is released, so a reader that calls back
// into the device cannot deadlock on the non-recursive mutex. If the reader gives nullopt, the
// PlotPath reading is tried.
std::optional<PlotShape> HalvornDevice::read_shape(const Object& object) const {
    ShapeReader reader;
    {
        std::lock_guard lock(mutex_);
        reader = shape_reader_;
    }
    if (reader)
        if (auto shape = reader(object))
            return shape;
    return read_plot_shape_object(object);
}

} // namespace vantrel::plotter
