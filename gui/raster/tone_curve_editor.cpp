/*
 * Reads and edits a tone step's "values", a list of (x, grey) entries, in field coordinates where
 * y = 255 - grey. table() rebuilds the grey table from the entries on each call and curve() draws
 * it. press() and drag() write one entry back, at index x for the "point" type or at the point
 * press took by nearness, replacing the whole field while keeping each list or tuple as it was.
 */
#include "gui/raster/tone_curve_editor.h"

#include "planning/tone_curves.h"

#include <limits>

namespace vantrel::gui {

namespace {

// An entry as a point; nothing for an empty or malformed one.
std::optional<planning::TonePoint> point_of(const Value& entry) {
    // Only a list of exactly two numbers is a point.
    if (!entry.is_list() || entry.as_list().items.size() != 2)
        return std::nullopt;
    const auto& items = entry.as_list().items;
    if (!items[0].is_number() || !items[1].is_number())
        return std::nullopt;
    return planning::TonePoint{*items[0].to_real(), *items[1].to_real()};
}

bool is_empty_entry(const Value& entry) {
    return entry.is_none() || (entry.is_list() && entry.as_list().items.empty());
}

} // namespace

bool ToneCurveEditor::is_point_type() const {
    const Value* type = step_->field("type");
    return type && type->is_text() && type->as_text() == "point";
}

std::vector<long> ToneCurveEditor::table() const {
    const Value* values = step_->field("values");
    if (!values || !values->is_list())
        return {};
    std::vector<planning::TonePoint> points;
    for (const Value& entry : values->as_list().items) {
        if (is_empty_entry(entry))
            continue;
        const auto p = point_of(entry);
        // A non-empty malformed entry empties the whole table instead of being skipped.
        if (!p)
            return {};
        points.push_back(*p);
    }
    if (points.empty())
        return {};
    const Value* type = step_->field("type");
    // Only the exact text "spline" smooths; any other type, or none, gives straight pieces.
    const bool smooth = type && type->is_text() && type->as_text() == "spline";
    return smooth ? planning::spline(points) : planning::line(points);
}

std::vector<ToneCurveEditor::Segment> ToneCurveEditor::curve() const {
    const std::vector<long> t = table();
    std::vector<Segment> out;
    // One segment per adjacent pair, at most 255; a shorter table gives fewer.
    for (std::size_t i = 0; i + 1 < t.size() && i < 255; ++i)
        out.push_back({static_cast<double>(i), 255.0 - static_cast<double>(t[i]),
                       static_cast<double>(i + 1), 255.0 - static_cast<double>(t[i + 1])});
    return out;
}

bool ToneCurveEditor::set_entry(std::size_t index, int x, int v) {
    const Value* values = step_->field("values");
    if (!values || !values->is_list() || index >= values->as_list().items.size())
        return false;
    const List& list = values->as_list();
    std::vector<Value> items = list.items;
    // A tuple stays a tuple, so the step keeps the form it was written in.
    const bool tuple = items[index].is_list() && items[index].as_list().is_tuple;
    items[index] = tuple ? Value::tuple({Value(x), Value(v)}) : Value::list({Value(x), Value(v)});
    step_->fields.set("values", list.is_tuple ? Value::tuple(std::move(items))
                                              : Value::list(std::move(items)));
    return true;
}

bool ToneCurveEditor::press(int x, int y) {
    const int v = 255 - y;
    if (is_point_type())
        return x >= 0 && set_entry(static_cast<std::size_t>(x), x, v);
    // Cleared first, so a press finding no well-formed point leaves nothing dragged.
    dragged_.reset();
    const Value* values = step_->field("values");
    if (!values || !values->is_list())
        return false;
    double best = std::numeric_limits<double>::infinity();
    const auto& items = values->as_list().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto p = point_of(items[i]);
        if (!p)
            continue;
        const double dx = p->first - x, dy = p->second - v;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            dragged_ = i;
        }
    }
    return false;
}

bool ToneCurveEditor::drag(int x, int y) {
    const int v = 255 - y;
    if (is_point_type())
        return x >= 0 && x <= 255 && set_entry(static_cast<std::size_t>(x), x, v);
    return dragged_ && set_entry(*dragged_, x, v);
}

} // namespace vantrel::gui
