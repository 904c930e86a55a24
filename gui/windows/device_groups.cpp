/*
 * Builds the device manager's rows from the kernel's derivable preference groups and writes the
 * manager's edits back. Only groups named by a whole number count as devices, and each field falls
 * back to a default when its stored text is missing or empty. Edits go to the stored group and are
 * flushed first; a running device with the same uid then has its attributes updated and is
 * signalled. toggle_autoboot writes to the running device when there is one, otherwise to the
 * stored group.
 */
#include "gui/windows/device_groups.h"

#include "devices/plotter/plotter_language.h"
#include "devices/plotter/plotter_settings.h"
#include "gui/windows/unlock_password.h"
#include "kernel/base/textform.h"
#include "kernel/device_setting.h"
#include "kernel/group_settings.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace vantrel::gui {
namespace {

// Accepts only a name that is wholly a decimal int: "12" gives 12, while "", "12a", " 12" and
// out-of-range numbers give nothing.
std::optional<int> whole_number(const std::string& name) {
    int value = 0;
    const char* end = name.data() + name.size();
    auto [at, error] = std::from_chars(name.data(), end, value);
    if (name.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

std::string text_of(const Preferences& group, const char* key, const std::string& fallback) {
    Value value = group.read_persistent(ValueType::Text, key, Value(fallback));
    // A stored empty text counts as missing and yields the fallback.
    return value.is_text() && !value.as_text().empty() ? value.as_text() : fallback;
}

std::shared_ptr<Device> running(const Kernel& kernel, int uid) {
    return kernel.find_as<Device>("device", std::to_string(uid));
}

// The overcut lengths are stored as the texts of their numbers.
std::string length_text(double mm) {
    return real_repr(mm);
}

} // namespace

std::string default_port(const std::vector<std::string>& ports) {
    // The first port whose name contains "CH340" wins; with none, "COM1" is used.
    for (const auto& port : ports)
        if (port.find("CH340") != std::string::npos)
            return port;
    return "COM1";
}

std::vector<DeviceRow> device_rows(const Kernel& kernel, const std::vector<std::string>& ports) {
    std::vector<DeviceRow> rows;
    const std::string port = default_port(ports);
    for (const auto& name : kernel.derivable()) {
        auto uid = whole_number(name);
        // Groups whose names are not whole numbers are not devices and are skipped.
        if (!uid)
            continue;
        Preferences group = kernel.derive(name);
        DeviceRow row;
        row.uid = *uid;
        row.driver = text_of(group, "device_name", "halvorn");
        row.com = text_of(group, plotter::settings::com.key, port);
        // The plotter reads its type without regard to case: the window's choice shows the
        // language the plotter speaks, and its OK keeps it.
        row.type = text_of(group, plotter::settings::type.key, plotter::settings::type.fallback);
        // A recognised type is replaced by its language's own name, so a differently cased stored
        // type is shown as the plotter understands it.
        if (const auto* language = plotter::find_language(row.type))
            row.type = std::string(language->name);
        row.angle = text_of(group, plotter::settings::angle_value.key,
                            fmt::format("{}", plotter::settings::angle_value.fallback));
        row.close = text_of(group, plotter::settings::close_value.key,
                            fmt::format("{}", plotter::settings::close_value.fallback));
        row.bed_width = std::to_string(settings::bed_width.stored(group));
        row.bed_height = std::to_string(settings::bed_height.stored(group));
        rows.push_back(std::move(row));
    }
    return rows;
}

void toggle_autoboot(Kernel& kernel, int uid) {
    // A running device owns the live value, so it gets both the attribute and its persistent copy;
    // otherwise the stored group is toggled and flushed.
    if (auto device = running(kernel, uid)) {
        bool now = !settings::autoboot.on(*device).get();
        device->set_attr(settings::autoboot.key, Value(now));
        device->write_persistent(settings::autoboot.key, Value(now));
        return;
    }
    Preferences group = kernel.derive(std::to_string(uid));
    bool now = !settings::autoboot.on(group).get();
    group.set_attr(settings::autoboot.key, Value(now));
    group.flush();
}

void apply_change(Kernel& kernel, int uid, const DeviceChange& change) {
    const auto& bed = settings::bed_range;
    // Sizes are clamped to the bed range, so a width above bed.max is stored and sent as bed.max.
    const std::int64_t width = std::clamp(change.bed_width, bed.min, bed.max);
    const std::int64_t height = std::clamp(change.bed_height, bed.min, bed.max);
    Preferences group = kernel.derive(std::to_string(uid));
    // An absent or empty port leaves the stored one untouched.
    if (change.com && !change.com->empty())
        group.write_persistent("com", Value(*change.com));
    group.write_persistent("type", Value(change.type));
    // Lengths are stored as text through real_repr, while the running device gets them as numbers
    // further down.
    group.write_persistent("angle_value", Value(length_text(change.angle)));
    group.write_persistent("close_value", Value(length_text(change.close)));
    group.write_persistent(settings::bed_width.key, Value(width));
    group.write_persistent(settings::bed_height.key, Value(height));
    // The store is flushed before the running device is touched, so the stored values are already
    // written when it is updated and signalled.
    if (auto store = kernel.store())
        store->flush();
    auto device = running(kernel, uid);
    if (!device)
        return;
    device->set_attr(settings::bed_width.key, Value(width));
    device->set_attr(settings::bed_height.key, Value(height));
    device->set_attr("angle_value", Value(change.angle));
    device->set_attr("close_value", Value(change.close));
    // The running device's own type, or its flush at shutdown would write the old one back.
    if (device->get_attr("type"))
        device->set_attr("type", Value(change.type));
    // Signals the clamped size, not the requested one.
    device->signal("bed_size", {Value(width), Value(height)});
}

void declare_device_manager_settings(Kernel& kernel) {
    // Declares the device list as a text setting that starts empty, alongside the unlock password.
    kernel.setting(ValueType::Text, "list_devices", Value(std::string()));
    declare_unlock_password(kernel);
}

} // namespace vantrel::gui
