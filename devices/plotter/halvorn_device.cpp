#include "devices/plotter/halvorn_device.h"

#include "devices/plotter/plotter_interpreter.h"
#include "devices/plotter/plotter_controller.h"

#include <charconv>
#include <fmt/format.h>

namespace vantrel::plotter {
namespace {

constexpr double default_angle_mm = 0.38;
constexpr double default_close_mm = 0.97;

std::optional<double> parse_real(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<PlotShape> read_plot_shape_object(const Object& object) {
    if (auto* plotted = dynamic_cast<const planning::PlotPath*>(&object))
        return PlotShape{plotted->path(), std::nullopt};
    return std::nullopt;
}

HalvornDevice::HalvornDevice(Device& opener, const OpenArgs& args)
    : HalvornDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                    args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)) {
    if (auto* backend = args.keywords.find("serial_backend"))
        module_args_.keywords.set("serial_backend", *backend);
}

HalvornDevice::HalvornDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config)
    : Device(root, uid, std::move(config)) {
    set_device_name("halvorn");
    set_device_location("COM");
    attributes().set("current_x", Value(0));
    attributes().set("current_y", Value(0));
}

std::string HalvornDevice::repr() const {
    return fmt::format("halvornDevice(uid='{}')", uid());
}

void HalvornDevice::sub_register(Device& device) {
    device.register_module("LhymicroInterpreter",
                           class_entry<PlotterInterpreter>("LhymicroInterpreter"));
    device.register_module("LhystudioController",
                           class_entry<PlotterController>("LhystudioController"));
}

void HalvornDevice::initialize_device(Device& root, Channel& channel) {
    setting(ValueType::Int, "usb_index", Value(-1));
    setting(ValueType::Bool, "mock", Value(false));
    setting(ValueType::Bool, "quit", Value(false));
    setting(ValueType::Int, "packet_count", Value(0));
    setting(ValueType::Int, "rejected_count", Value(0));
    setting(ValueType::Bool, "autolock", Value(true));
    setting(ValueType::Bool, "autohome", Value(false));
    setting(ValueType::Bool, "autobeep", Value(true));
    setting(ValueType::Bool, "autostart", Value(true));
    setting(ValueType::Text, "board", Value("Halvorn"));
    setting(ValueType::Bool, "rotary", Value(false));
    setting(ValueType::Real, "scale_x", Value(1.0));
    setting(ValueType::Real, "scale_y", Value(1.0));
    setting(ValueType::Int, "bed_width", Value(310));
    setting(ValueType::Int, "bed_height", Value(210));
    setting(ValueType::Text, "angle_value", Value("0.38"));
    setting(ValueType::Text, "close_value", Value("0.97"));

    switch_on = -1;
    set_live_compensation("angle_value", default_angle_mm);
    set_live_compensation("close_value", default_close_mm);

    signal("bed_size", {get_attr("bed_width").value_or(Value(310)),
                        get_attr("bed_height").value_or(Value(210))});

    auto pipe = std::dynamic_pointer_cast<Pipe>(
        open("module", "LhystudioController", module_args_, OpenOptions{"pipe", {}}));
    OpenArgs interpreter_args;
    interpreter_args.keywords.set("pipe", std::any(pipe));
    open("module", "LhymicroInterpreter", std::move(interpreter_args),
         OpenOptions{"interpreter", {}});
    open("module", "Spooler", {}, OpenOptions{"spooler", {}});
}

void HalvornDevice::set_live_compensation(std::string_view key, double fallback) {
    const auto value = get_attr(key);
    std::optional<double> mm;
    if (value && value->is_text())
        mm = parse_real(value->as_text());
    else if (value && value->is_number())
        mm = value->to_real();
    set_attr(key, Value(mm.value_or(fallback)));
}

double HalvornDevice::angle_value() const {
    const auto v = get_attr("angle_value");
    return v ? v->to_real().value_or(default_angle_mm) : default_angle_mm;
}

double HalvornDevice::close_value() const {
    const auto v = get_attr("close_value");
    return v ? v->to_real().value_or(default_close_mm) : default_close_mm;
}

void HalvornDevice::set_angle_value(double mm) {
    set_attr("angle_value", Value(mm));
}
void HalvornDevice::set_close_value(double mm) {
    set_attr("close_value", Value(mm));
}

HalvornDevice::Origin HalvornDevice::origin() const {
    std::lock_guard lock(mutex_);
    return origin_;
}

void HalvornDevice::set_origin(Origin origin) {
    std::lock_guard lock(mutex_);
    origin_ = origin;
}

void HalvornDevice::set_vertical_extent(double min_y, double max_y) {
    std::lock_guard lock(mutex_);
    origin_.min_y = min_y;
    origin_.max_y = max_y;
}

void HalvornDevice::set_shape_reader(ShapeReader reader) {
    std::lock_guard lock(mutex_);
    shape_reader_ = std::move(reader);
}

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
