/*
 * Answers the navigation presenter's questions from one device. The jog distance is the first row
 * of the given setting form, the head comes from the device's current_x and current_y, and
 * selection facts come from the element store fetched once at construction. Reads of the first
 * emphasized element take the model lock before touching its path and transform. Console lines and
 * scene refreshes go to the device, while the design lock is only kept as a flag here.
 */
#include "gui/windows/navigation_host.h"

#include "gui/windows/setting_form.h"
#include "kernel/console_line.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/model_lock.h"

namespace vantrel::gui {

namespace {

elements::ItemFilter emphasized() {
    elements::ItemFilter filter;
    filter.emphasized = true;
    return filter;
}

// A missing attribute, or one that is not a real, reads as 0, so the head then shows at the
// origin.
double real_attr(const Device& device, const char* key) {
    const auto value = device.get_attr(key);
    return value ? value->to_real().value_or(0.0) : 0.0;
}

} // namespace

DeviceNavigationHost::DeviceNavigationHost(Device& device, SettingForm& jog)
    : device_(device)
    , jog_(jog)
    , store_(elements::elements_of(device)) {}

double DeviceNavigationHost::jog() const {
    return jog_.value(0).to_real().value_or(0.0);
}

void DeviceNavigationHost::set_jog(double distance) {
    jog_.edit(0, Value(distance));
}

std::array<double, 2> DeviceNavigationHost::head() const {
    return {real_attr(device_, "current_x"), real_attr(device_, "current_y")};
}

std::optional<std::array<double, 4>> DeviceNavigationHost::selection_bounds() const {
    // Without an element store, every selection read answers nothing and has_emphasis answers
    // false.
    if (!store_)
        return std::nullopt;
    return store_->bounds();
}

std::optional<std::array<double, 2>> DeviceNavigationHost::first_point() const {
    if (!store_)
        return std::nullopt;
    // The lock object lives until return, covering the reads of the element, its path and its
    // matrix.
    auto lock = elements::lock_model();
    auto element = store_->first_element(emphasized());
    if (!element || !element->path())
        return std::nullopt;
    auto point = element->path()->first_point();
    if (!point)
        return std::nullopt;
    const geom::Point mapped = element->matrix.apply(*point);
    return std::array<double, 2>{mapped.x, mapped.y};
}

std::optional<std::array<double, 6>> DeviceNavigationHost::first_matrix() const {
    if (!store_)
        return std::nullopt;
    auto lock = elements::lock_model();
    auto element = store_->first_element(emphasized());
    if (!element)
        return std::nullopt;
    const geom::Matrix& m = element->matrix;
    return std::array<double, 6>{m.a, m.b, m.c, m.d, m.e, m.f};
}

bool DeviceNavigationHost::has_emphasis() const {
    return store_ && store_->has_emphasis();
}

void DeviceNavigationHost::refresh_scene() {
    device_.signal("refresh_scene");
}

void DeviceNavigationHost::console(const std::string& line) {
    console_line(device_, line);
}

} // namespace vantrel::gui
