/*
 * Holds the logic behind the X, Y, W and H fields. update reads the selection's bounds, converts
 * them to the chosen unit and shows them; typed keeps the aspect lock by mirroring W into H and
 * back; enter reads both fields of a pair, writes a console resize line and refreshes. typed,
 * lock_clicked and units_chosen return early while ignore_update_ is set, and update and the
 * mirroring hold an EchoGuard on it around their own writes to the view.
 */
#include "gui/position_fields.h"

#include "gui/echo_guard.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::gui {

namespace {

std::string two_decimals(double value) { return fmt::format("{:.2f}", value); }

} // namespace

// The whole text must parse to a finite value: "4x" stops early, "nan" and "inf" parse but are not
// finite, "1e999" is out of range, and empty text fails.
std::optional<double> parse_field_number(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

PositionFields::PositionFields(PositionFieldsView& view, BoundsSource bounds, ConsoleWrite write)
    : view_(view)
    , bounds_(std::move(bounds))
    , write_(std::move(write)) {}

void PositionFields::show(PositionField field, double value) {
    view_.show(field, two_decimals(value));
}

void PositionFields::update() {
    const std::optional<Bounds> b = bounds_();
    view_.set_enabled(b.has_value());
    // Without bounds the fields are disabled but keep their last numbers; only the unit choice is
    // refreshed.
    if (!b) {
        view_.set_units(units_);
        return;
    }
    // With the test's 39.37 units a millimetre, x0 196.85 gives 5 and x1 - x0 = 787.4 gives a
    // width of 20.
    const double conversion = POSITION_CONVERSIONS[units_];
    x_ = (*b)[0] / conversion;
    y_ = (*b)[1] / conversion;
    w_ = ((*b)[2] - (*b)[0]) / conversion;
    h_ = ((*b)[3] - (*b)[1]) / conversion;
    suffix_ = POSITION_SUFFIXES[units_];
    EchoGuard writing(ignore_update_);
    // In percent the stored values stay in millimetres while every field shows 100, a scale of the
    // current size.
    const bool percent = units_ == POSITION_PERCENT;
    show(PositionField::x, percent ? 100.0 : x_);
    show(PositionField::y, percent ? 100.0 : y_);
    show(PositionField::w, percent ? 100.0 : w_);
    show(PositionField::h, percent ? 100.0 : h_);
    view_.set_units(units_);
}

void PositionFields::typed(PositionField field, std::string_view text) {
    if (ignore_update_)
        return;
    const std::optional<double> value = parse_field_number(text);
    if (!value)
        return;
    const bool percent = units_ == POSITION_PERCENT;
    // X and Y are only stored here; in percent they are not stored, because enter scales the
    // stored values.
    switch (field) {
    case PositionField::x:
        if (!percent)
            x_ = *value;
        return;
    case PositionField::y:
        if (!percent)
            y_ = *value;
        return;
    case PositionField::w: {
        // Locked, W sets H to keep the ratio: with w 20 and h 10, typing 40 shows H as 20.00,
        // while in percent H copies W. A zero side leaves H alone rather than divide by zero.
        if (!aspect_locked_)
            return;
        EchoGuard writing(ignore_update_);
        if (percent)
            show(PositionField::h, *value);
        else if (w_ != 0)
            show(PositionField::h, h_ * (*value / w_));
        return;
    }
    case PositionField::h: {
        if (!aspect_locked_)
            return;
        EchoGuard writing(ignore_update_);
        if (percent)
            show(PositionField::w, *value);
        else if (h_ != 0)
            show(PositionField::w, w_ * (*value / h_));
        return;
    }
    }
}

void PositionFields::enter(PositionField field) {
    // Enter in either field of a pair reads both texts of that pair, X with Y or W with H.
    const bool size = field == PositionField::w || field == PositionField::h;
    const std::optional<double> first =
        parse_field_number(view_.text(size ? PositionField::w : PositionField::x));
    const std::optional<double> second =
        parse_field_number(view_.text(size ? PositionField::h : PositionField::y));
    // Text that is not a number changes nothing and writes no line.
    if (!first || !second)
        return;
    double& a = size ? w_ : x_;
    double& b = size ? h_ : y_;
    // Percent scales the stored values: a width of 20 with 50 typed becomes 10; other units
    // replace them.
    if (units_ == POSITION_PERCENT) {
        a *= *first / 100;
        b *= *second / 100;
    } else {
        a = *first;
        b = *second;
    }
    // Each value carries the unit's suffix, e.g. "resize 5.000000mm 5.000000mm 40.000000mm
    // 20.000000mm"; update then re-reads the bounds and rewrites the fields.
    write_(fmt::format("resize {:f}{} {:f}{} {:f}{} {:f}{}", x_, suffix_, y_, suffix_, w_, suffix_,
                       h_, suffix_));
    update();
}

void PositionFields::lock_clicked() {
    if (ignore_update_)
        return;
    aspect_locked_ = !aspect_locked_;
    view_.set_locked_icon(aspect_locked_);
}

void PositionFields::units_chosen(int index) {
    // Accepts 0 to 4, percent included; anything else is ignored.
    if (ignore_update_ || index < 0 || index >= static_cast<int>(POSITION_CONVERSIONS.size()))
        return;
    units_ = index;
    update();
}

void PositionFields::units_changed(int units_index) {
    // Unlike units_chosen, this accepts only 0 to 3, never percent, and is not held back by
    // ignore_update_.
    if (units_index < 0 || units_index >= POSITION_PERCENT)
        return;
    units_ = units_index;
    update();
}

} // namespace vantrel::gui
