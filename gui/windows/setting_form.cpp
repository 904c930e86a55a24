/*
 * Keeps a table of setting rows bound to one Reflectable target and one view. Values flow from the
 * target through each row's check or type conversion to the view; edits flow back through
 * accept(), the row's bounds and choices, and the target's set_attr. A refused edit re-shows the
 * old value. bind() and set_view() can come in either order, since each refills once both are
 * present. The text paths add a note from the number fields' rule that tells the view why a text
 * was cut or refused.
 */
#include "gui/windows/setting_form.h"

#include "gui/position_fields.h"
#include "kernel/base/errors.h"
#include "kernel/preferences.h"

#include <cmath>

namespace vantrel::gui {
namespace {

// The value as the row's type, or nothing when it does not convert.
std::optional<Value> as_row_type(const SettingRow& row, const Value& value) {
    // A bool row also takes an integer, with any nonzero value as true; reals and text are
    // refused.
    if (row.fallback.is_bool()) {
        if (value.is_bool())
            return value;
        if (value.is_int())
            return Value(value.as_int() != 0);
        return std::nullopt;
    }
    if (row.fallback.is_int()) {
        if (value.is_int())
            return value;
        // Finite reals are cut toward zero: 310.7 becomes 310 and -2.9 becomes -2.
        if (value.is_real() && std::isfinite(value.as_real()))
            return Value(static_cast<std::int64_t>(std::trunc(value.as_real())));
        return std::nullopt;
    }
    if (row.fallback.is_real()) {
        // Bools are excluded even when they convert to a number.
        if (auto real = value.to_real(); real && !value.is_bool())
            return Value(*real);
        return std::nullopt;
    }
    // A row with any other default takes only text; numbers are refused.
    if (value.is_text())
        return value;
    return std::nullopt;
}

} // namespace

SettingForm::SettingForm(std::vector<SettingRow> rows)
    : rows_(std::move(rows)) {}

std::optional<std::size_t> SettingForm::row_of(std::string_view key) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key)
            return i;
    return std::nullopt;
}

void SettingForm::bind(Reflectable* target) {
    target_ = target;
    // Only a Preferences target gets the rows declared, with each row's default. Rows whose
    // default has no setting type are skipped.
    if (auto* settings = dynamic_cast<Preferences*>(target))
        for (const auto& row : rows_)
            if (auto type = setting_type_of(row.fallback))
                settings->setting(*type, row.key, row.fallback);
    refill();
}

void SettingForm::set_view(SettingFormView* view) {
    view_ = view;
    refill();
}

void SettingForm::refill() {
    if (!view_)
        return;
    // With no target the controls stay visible but disabled, still showing each row's default.
    view_->set_enabled(target_ != nullptr);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        show(i);
}

void SettingForm::show(std::size_t row) {
    if (view_)
        view_->show(row, value(row));
}

Value SettingForm::value(std::size_t index) const {
    const SettingRow& row = rows_.at(index);
    if (target_)
        if (auto held = target_->get_attr(row.key))
            if (auto typed = row.check ? row.check(*held) : as_row_type(row, *held))
                return *typed;
    return row.fallback;
}

std::optional<Value> SettingForm::accept(const SettingRow& row, const Value& value) const {
    // The steps run in order: type or the row's own check, then the numeric bounds (inclusive),
    // then the index range or text membership for Choice and Radio rows. Rows with no choices skip
    // the last two.
    auto typed = row.check ? row.check(value) : as_row_type(row, value);
    if (!typed)
        return std::nullopt;
    if (auto number = typed->to_real(); number && !typed->is_bool()) {
        if ((row.min && *number < *row.min) || (row.max && *number > *row.max))
            return std::nullopt;
    }
    const bool one_of = row.kind == ControlKind::Choice || row.kind == ControlKind::Radio;
    // An index must fall within the choices. With three choices, 9 and -1 are refused whether they
    // come from edit_choice or from edit.
    if (one_of && typed->is_int() && !row.choices.empty() &&
        (typed->as_int() < 0 || typed->as_int() >= static_cast<std::int64_t>(row.choices.size())))
        return std::nullopt;
    if (one_of && typed->is_text() && !row.choices.empty()) {
        bool offered = false;
        for (const auto& choice : row.choices)
            offered = offered || choice == typed->as_text();
        if (!offered)
            return std::nullopt;
    }
    return typed;
}

bool SettingForm::edit(std::size_t index, const Value& value) {
    const SettingRow& row = rows_.at(index);
    // With no target nothing is accepted, so an unbound edit always returns false and re-shows the
    // value.
    std::optional<Value> accepted = target_ ? accept(row, value) : std::nullopt;
    bool taken = false;
    try {
        // Only SetResult::Ok counts as taken. The short-circuit means set_attr is never called on
        // a refused value.
        taken = accepted && target_->set_attr(row.key, *accepted) == SetResult::Ok;
    } catch (const ValueError&) {
        // A device that refuses the value (out of the range it declares) keeps its own.
    }
    // Re-showing puts the old value back into a control that still holds the refused input.
    if (!taken) {
        show(index);
        return false;
    }
    // The after hook runs only for taken edits, and only after the target holds the new value.
    if (row.after)
        row.after(*accepted);
    return true;
}

NumberRange SettingForm::range(std::size_t index) const {
    const SettingRow& row = rows_.at(index);
    return {
        .min = row.min, .max = row.max, .whole = row.fallback.is_int(), .cut = row.cut_decimals};
}

void SettingForm::explain(std::size_t row, const std::string& note) {
    if (view_)
        view_->explain(row, note);
}

bool SettingForm::edit_typed(std::size_t index, const std::string& text, const Value& value,
                             const std::string& note) {
    // On success the note is explained even when empty, which clears a reason left by an earlier
    // refusal.
    if (edit(index, value)) {
        // A number cut to its whole part shows the part kept.
        if (!note.empty())
            show(index);
        explain(index, note);
        return true;
    }
    // Refused by the row's bounds, its own rule or the target.
    const NumberRange bounds = range(index);
    NumberEntry entry = read_number_entry(text, bounds);
    // The text passed the number rule, so the refusal came from the row's check or the target.
    // Forcing Refused makes the note say so: speed "0" gives "0 is not taken here".
    if (entry.taken())
        entry.verdict = NumberVerdict::Refused;
    explain(index, number_entry_note(text, entry, bounds, translate_));
    return false;
}

bool SettingForm::edit_text(std::size_t index, const std::string& text) {
    const SettingRow& row = rows_.at(index);
    if (row.fallback.is_text() && !row.check)
        return edit(index, Value(text));
    // Only "1", "true" and "True" are true; any other text, "abc" included, stores false.
    if (row.fallback.is_bool())
        return edit(index, Value(text == "1" || text == "true" || text == "True"));
    // A blank text, spaces included, is refused before any row rule sees it.
    if (read_number_entry(text, {}).verdict == NumberVerdict::Empty) {
        show(index);
        explain(index, number_entry_note(text, {NumberVerdict::Empty}, {}, translate_));
        return false;
    }
    // A rule of the row's own reads the text itself ("5%").
    if (row.check)
        return edit_typed(index, text, Value(text), {});
    const NumberRange bounds = range(index);
    const NumberEntry entry = read_number_entry(text, bounds);
    const std::string note = number_entry_note(text, entry, bounds, translate_);
    if (!entry.taken()) {
        show(index);
        explain(index, note);
        return false;
    }
    if (bounds.whole)
        return edit_typed(index, text, Value(static_cast<std::int64_t>(entry.value)), note);
    return edit_typed(index, text, Value(entry.value), note);
}

bool SettingForm::edit_choice(std::size_t index, int choice) {
    const SettingRow& row = rows_.at(index);
    // An index outside the choices re-shows the value without a note.
    if (choice < 0 || static_cast<std::size_t>(choice) >= row.choices.size()) {
        show(index);
        return false;
    }
    // An integer default stores the index; any other stores the choice's text.
    if (row.fallback.is_int())
        return edit(index, Value(static_cast<std::int64_t>(choice)));
    return edit(index, Value(row.choices[static_cast<std::size_t>(choice)]));
}

} // namespace vantrel::gui
