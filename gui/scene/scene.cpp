/*
 * Routes named pointer events through the widget tree and drives the module's settings and view. A
 * press or wheel event walks the tree into the hittable list, pairing each widget with its
 * widget-to-window matrix. The widgets containing the pointer become the chain, and every event
 * until the next such one goes along that chain with window and widget-space positions. A widget's
 * answer can drop it from the chain, clear the chain or stop the event.
 */
#include "gui/scene/scene.h"

#include "gui/scene/scene_settings.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"
#include "planning/job_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace vantrel::gui {

namespace {

// Only these exact names start a new chain; any other name, such as "rightdown+control", reuses
// the chain of the last one.
bool rebuilds_chain(std::string_view name) {
    static constexpr std::array<std::string_view, 8> names = {
        "leftdown",  "middledown", "rightdown",  "rightdown+alt",
        "wheeldown", "wheelup",    "wheelright", "wheelleft"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// "zoom 1.25" gives 1.25; "zoom " (no number), "zoom 2x" (text left over) and "zoom nan" (not
// finite) give nothing.
std::optional<double> parse_zoom_event(std::string_view event_type) {
    constexpr std::string_view prefix = "zoom ";
    if (!event_type.starts_with(prefix))
        return std::nullopt;
    const std::string_view number = event_type.substr(prefix.size());
    double factor = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), factor);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(factor))
        return std::nullopt;
    return factor;
}

Scene::Scene(const Clock& clock)
    : Module({}, {}, 1.0, std::nullopt, clock)
    , clock_(clock)
    , root_(std::make_unique<SceneSpaceWidget>()) {
    // The interface layer is added first, so its widgets are visited, and take events, before
    // those of the scene layer.
    interface_widget_ = &root_->add_widget(std::make_unique<Widget>(Widget::All{}));
    scene_widget_ = &root_->add_widget(std::make_unique<Widget>(Widget::All{}));
}

void Scene::initialize(Channel&) {
    Device* device = this->device();
    if (!device)
        return;
    draw_mode_setting.on(*device);
    planning::job_options::scale_x.on(*device);
    planning::job_options::scale_y.on(*device);
    Device& kernel = device->device_root();
    for (const auto* mouse : {&scene_settings::mouse_zoom_invert, &scene_settings::mouse_pan_invert,
                              &scene_settings::mouse_wheel_pan})
        mouse->on(kernel);
}

void Scene::finalize(Channel&) {
    Device* device = this->device();
    if (!device)
        return;
    // Nothing is stripped unless the root is a Kernel whose elements are an Elemental store.
    auto* kernel = dynamic_cast<Kernel*>(&device->device_root());
    auto store =
        kernel ? std::dynamic_pointer_cast<elements::Elemental>(kernel->elements()) : nullptr;
    if (!store)
        return;
    for (const elements::ElementPtr& e : store->elems())
        store->unregister_item(e);
}

void Scene::rotary_stretch() {
    stretch_view(false);
}

void Scene::rotary_unstretch() {
    stretch_view(true);
}

void Scene::stretch_view(bool undo) {
    Device* device = this->device();
    const auto scale = [&](const char* key) {
        const auto value = device ? device->get_attr(key) : std::nullopt;
        // A real or integer attribute is the scale; a missing value or one of another kind counts
        // as 1.
        const double s = value && value->is_real()  ? value->as_real()
                         : value && value->is_int() ? static_cast<double>(value->as_int())
                                                    : 1.0;
        // A scale of 0 would make the view singular for good; it is left alone.
        if (s == 0 || !std::isfinite(s))
            return 1.0;
        // Undo divides by the same scale, so with scale_x 2 a stretch followed by an unstretch
        // returns the x axis to where it was.
        return undo ? 1.0 / s : s;
    };
    ViewMatrix stretched = view();
    stretched.PostScale(scale(planning::job_options::scale_x.key),
                        scale(planning::job_options::scale_y.key));
    set_view(stretched);
    if (device)
        device->signal("refresh_scene", {Value(std::int64_t{0})});
}

Widget& Scene::add_scenewidget(std::unique_ptr<Widget> widget, int properties) {
    return scene_widget_->add_widget(std::move(widget), properties);
}

Widget& Scene::add_interfacewidget(std::unique_ptr<Widget> widget, int properties) {
    return interface_widget_->add_widget(std::move(widget), properties);
}

geom::Point Scene::convert_scene_to_window(geom::Point p) const {
    return scene_widget_->matrix.apply(p);
}

geom::Point Scene::convert_window_to_scene(geom::Point p) const {
    return view().InverseTransformPoint(p);
}

// Hit::hit lists the widget and hides its children; hit_and_delegate lists it before its children;
// delegate_and_hit lists it after them; any other answer lists only the children. The root answers
// delegate_and_hit, so it always ends the list.
void Scene::visit(Widget& widget, const geom::Matrix& parent) {
    const geom::Matrix matrix = parent * widget.matrix;
    const Hit hit = widget.hit();
    if (hit == Hit::hit || hit == Hit::hit_and_delegate)
        hittable_.emplace_back(&widget, matrix);
    if (hit != Hit::hit)
        for (const auto& child : widget.children())
            visit(*child, matrix);
    if (hit == Hit::delegate_and_hit)
        hittable_.emplace_back(&widget, matrix);
}

void Scene::rebuild_hittable_chain() {
    hittable_.clear();
    visit(*root_, geom::Matrix());
}

void Scene::find_hit_chain(geom::Point window_pos) {
    chain_.clear();
    for (const auto& [widget, matrix] : hittable_) {
        const std::optional<geom::Matrix> inverse = matrix.inverse();
        // A singular matrix maps nothing back to widget space, so that widget is left out.
        if (!inverse)
            continue;
        const geom::Point p = inverse->apply(window_pos);
        if (widget->contains(p.x, p.y))
            chain_.emplace_back(std::pair{widget, matrix});
    }
}

std::vector<Widget*> Scene::hit_chain() const {
    std::vector<Widget*> out;
    for (const auto& slot : chain_)
        if (slot)
            out.push_back(slot->first);
    return out;
}

void Scene::forget(const Widget* widget) {
    std::erase_if(hittable_, [&](const auto& pair) { return pair.first == widget; });
    // Slots are reset, not erased, so chain_ keeps its length and a loop over it in event() is not
    // disturbed.
    for (auto& slot : chain_)
        if (slot && slot->first == widget)
            slot.reset();
}

void Scene::event(geom::Point window_pos, std::string_view event_type) {
    // The first event has no previous position, so it counts as its own and its deltas are 0.
    const geom::Point previous = last_position_.value_or(window_pos);
    last_position_ = window_pos;
    const PositionRecord window{window_pos.x,
                                window_pos.y,
                                previous.x,
                                previous.y,
                                window_pos.x - previous.x,
                                window_pos.y - previous.y};
    const TimePoint now = clock_.now();
    if (rebuilds_chain(event_type)) {
        // Only chain-starting events set the time that a later leftup is measured against.
        time_ = now;
        rebuild_hittable_chain();
        find_hit_chain(window_pos);
    }
    // Example: a leftup 0.10 s after the press becomes leftclick, while one 0.20 s after stays
    // leftup.
    if (event_type == "leftup" && time_ &&
        std::chrono::duration<double>(now - *time_).count() <= click_seconds)
        event_type = "leftclick";
    for (auto& slot : chain_) {
        if (!slot)
            continue;
        auto& [widget, matrix] = *slot;
        PositionRecord space = window;
        // An identity matrix, like a singular one, leaves the window record as it is. With the
        // view scaled by 2, a move from (10, 20) to (30, 24) becomes (5, 10) to (15, 12), with dx
        // 10 and dy 2.
        if (!matrix.is_identity()) {
            const std::optional<geom::Matrix> inverse = matrix.inverse();
            if (inverse) {
                const geom::Point p = inverse->apply(window_pos), q = inverse->apply(previous);
                space = {p.x, p.y, q.x, q.y, p.x - q.x, p.y - q.y};
            }
        }
        // chain passes on; drop passes on and leaves the widget out until the next chain; abort
        // empties the chain so later events reach nobody; consume, or any other answer, stops
        // here.
        switch (widget->event(window, space, event_type)) {
        case Response::chain:
            continue;
        case Response::drop:
            slot.reset();
            continue;
        case Response::abort:
            chain_.clear();
            return;
        case Response::consume:
        default:
            return;
        }
    }
}

void Scene::signal(std::string_view name, const std::vector<std::any>& args) {
    // Nested widgets hear the signal when Widget::signal passes it down, as the scene test shows.
    root_->signal(name, args);
}

} // namespace vantrel::gui
