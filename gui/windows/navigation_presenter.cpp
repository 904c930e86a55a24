/*
 * Turns window events into host calls and view updates. A press takes a fresh snapshot of jog,
 * head, selection, first point, pulse and Move To texts, passes it to navigation_lines and sends
 * each line to the console. dragging_ is the only state kept here. set_drag mirrors it into the
 * host's design lock and reruns update_enabling, which sets each button from its table entry.
 */
#include "gui/windows/navigation_presenter.h"

#include "kernel/base/textform.h"

#include <cmath>

namespace vantrel::gui {

NavigationPresenter::NavigationPresenter(NavigationView& view, NavigationHost& host)
    : view_(view)
    , host_(host) {}

void NavigationPresenter::start() {
    view_.show_jog(jog_boxes(host_.jog()));
    update_enabling();
    refill_matrix();
    position_changed();
}

void NavigationPresenter::press(NavButton button) {
    NavigationInputs in;
    in.jog = host_.jog();
    const auto head = host_.head();
    in.head_x = head[0];
    in.head_y = head[1];
    in.bounds = host_.selection_bounds();
    in.first_point = host_.first_point();
    in.pulse = view_.pulse();
    in.move_x = view_.move_x();
    in.move_y = view_.move_y();
    const std::vector<std::string> lines = navigation_lines(button, in);
    for (const auto& line : lines)
        host_.console(line);
    // A press that wrote nothing skips its after-step, so an align button with no selection does
    // not switch drag on.
    if (lines.empty())
        return;
    switch (navigation_button(button).after) {
    case NavAfter::nothing:
        break;
    case NavAfter::drag_off:
        set_drag(false);
        break;
    case NavAfter::drag_on:
        set_drag(true);
        break;
    case NavAfter::matrix_refresh:
        refill_matrix();
        break;
    case NavAfter::matrix_step:
        // A matrix step redraws the scene, rereads the fields from the changed transform and ends
        // drag.
        host_.refresh_scene();
        refill_matrix();
        set_drag(false);
        break;
    }
}

void NavigationPresenter::jog_changed(JogUnit unit, double value) {
    const double distance = jog_from_box(unit, value);
    host_.set_jog(distance);
    // The host keeps the exact distance, but the boxes show its whole part. Entering 10 mm stores
    // 393.701, and the boxes read 393 mils and 0.393 inch.
    view_.show_jog(jog_boxes(std::trunc(distance)));
}

void NavigationPresenter::matrix_entered(const std::array<std::string, 6>& fields) {
    if (auto line = matrix_line(fields)) {
        host_.console(*line);
    } else {
        refill_matrix();
        set_drag(false);
    }
    host_.refresh_scene();
}

void NavigationPresenter::emphasis_changed() {
    if (!host_.has_emphasis())
        dragging_ = false;
    update_enabling();
    refill_matrix();
}

void NavigationPresenter::position_changed() {
    // "move" reads whole numbers: a shown "393.7" would send nothing.
    const auto head = host_.head();
    view_.show_position(format_text("%d", {Value(head[0])}), format_text("%d", {Value(head[1])}));
}

void NavigationPresenter::set_drag(bool on) {
    dragging_ = on;
    host_.design_locked(on);
    update_enabling();
}

void NavigationPresenter::update_enabling() {
    const bool emphasized = host_.has_emphasis();
    for (const auto& info : navigation_buttons()) {
        switch (info.enabling) {
        case NavEnabling::always:
            view_.set_button_enabled(info.button, true);
            break;
        case NavEnabling::emphasized:
            view_.set_button_enabled(info.button, emphasized);
            break;
        case NavEnabling::dragging:
            view_.set_button_enabled(info.button, emphasized && dragging_);
            break;
        }
    }
}

void NavigationPresenter::refill_matrix() {
    const auto matrix = host_.first_matrix();
    // Without an emphasized element the fields are disabled but keep their last texts.
    view_.set_matrix_enabled(matrix.has_value());
    if (matrix)
        view_.show_matrix(matrix_texts(*matrix));
}

} // namespace vantrel::gui
