// The field table of LaserOperation: every field by name, with its type and its conversions.
// It drives the settings store (boot and finalize), the keyword construction, the console and
// the savers, so a field added here is stored, loaded and listed everywhere at once.
#include "kernel/base/textform.h"
#include "kernel/elements/laser_operation.h"
#include "kernel/settings_store.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel::elements {
namespace {

using Op = LaserOperation;
using Member = std::variant<std::string Op::*, bool Op::*, std::int64_t Op::*, double Op::*,
                            geom::Color Op::*, OverscanValue Op::*>;

// The Member alternative selects the conversion in get_attr, set_attr and set_keyword. In each
// visitor the last else takes whatever type is left (OverscanValue in set_attr, Color in
// set_keyword), so a new alternative needs its own branch in each.
struct Field {
    std::string_view name;
    Member member;
};

// In the order the settings store lists them.
const std::array<Field, 26> fields{{
    {"operation", &Op::operation},
    {"output", &Op::output},
    {"show", &Op::show},
    {"_status_value", &Op::status_value},
    {"color", &Op::color},
    {"speed", &Op::speed},
    {"power", &Op::power},
    {"dratio_custom", &Op::dratio_custom},
    {"dratio", &Op::dratio},
    {"acceleration_custom", &Op::acceleration_custom},
    {"acceleration", &Op::acceleration},
    {"raster_step", &Op::raster_step},
    {"raster_direction", &Op::raster_direction},
    {"raster_swing", &Op::raster_swing},
    {"raster_preference_top", &Op::raster_preference_top},
    {"raster_preference_right", &Op::raster_preference_right},
    {"raster_preference_left", &Op::raster_preference_left},
    {"raster_preference_bottom", &Op::raster_preference_bottom},
    {"overscan", &Op::overscan},
    {"advanced", &Op::advanced},
    {"dot_length_custom", &Op::dot_length_custom},
    {"dot_length", &Op::dot_length},
    {"group_pulses", &Op::group_pulses},
    {"passes_custom", &Op::passes_custom},
    {"passes", &Op::passes},
    {"rapid", &Op::rapid},
}};

// The store's decoration flags, persisted with the fields.
constexpr std::array<std::string_view, 3> flag_names{"selected", "emphasized", "highlighted"};

// Flags are looked up before the field table in get_attr and set_attr. A nullptr means "not a
// flag", and the caller then tries the fields.
bool* flag_of(StoreDecor& deco, std::string_view name) {
    if (name == "selected")
        return &deco.selected;
    if (name == "emphasized")
        return &deco.emphasized;
    if (name == "highlighted")
        return &deco.highlighted;
    return nullptr;
}

// This is a linear search over the 26 entries, and the first name that matches is returned.
const Field* find_field(std::string_view name) {
    for (const auto& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// The text is trimmed, one leading '+' is dropped (from_chars does not take it), and the remainder
// must be consumed entirely. For example, " +42 " gives 42, while "42x", "++1", "" and values past
// the int64 range give nullopt.
std::optional<std::int64_t> parse_whole(std::string_view text) {
    text = trim_blanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// This follows the same rules for reals. from_chars also parses forms such as "1e3", "inf" and
// "nan", and nothing here rejects the last two.
std::optional<double> parse_real(std::string_view text) {
    text = trim_blanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// A real given for a whole number counts only when it is finite and in range (truncated).
std::optional<std::int64_t> whole_of(const Value& value) {
    // Integers and booleans convert directly. Only a real needs the range check below.
    if (value.is_int() || value.is_bool())
        return value.to_int();
    if (auto r = value.get_if<double>()) {
        // The bound 9.2e18 is just below the int64 maximum (about 9.22e18), so the cast cannot
        // overflow. Truncation goes toward zero: 3.9 gives 3 and -3.9 gives -3.
        if (!std::isfinite(*r) || std::fabs(*r) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(*r));
    }
    return std::nullopt;
}

std::optional<geom::Color> color_of(const Value& value) {
    if (value.is_none())
        return geom::Color::none();
    if (auto c = value.get_if<Color>())
        return geom::Color::from_argb(c->argb);
    // The signed 32-bit and unsigned 32-bit ranges are accepted together, so both -1 and
    // 4294967295 pass. Anything outside them returns nullopt, which the setters report as
    // BadValue.
    if (auto i = value.get_if<std::int64_t>()) {
        if (*i < std::numeric_limits<std::int32_t>::min() ||
            *i > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return geom::Color::from_int(*i);
    }
    return std::nullopt;
}

Value color_value(const geom::Color& color) {
    // A colour with no value becomes None, which color_of turns back into Color::none(), so a get
    // followed by a set round-trips.
    if (!color.has_value())
        return Value();
    return Value(Color{color.argb()});
}

} // namespace

// The list holds the field names in table order, then the three flags: 29 names in total.
std::vector<std::string> LaserOperation::attribute_names() const {
    std::vector<std::string> names;
    names.reserve(fields.size() + flag_names.size());
    for (const auto& f : fields)
        names.emplace_back(f.name);
    for (auto n : flag_names)
        names.emplace_back(n);
    return names;
}

std::optional<Value> LaserOperation::get_attr(std::string_view name) const {
    // The const_cast only lets the non-const flag_of be reused; the flag is only read through the
    // pointer.
    if (auto flag = flag_of(const_cast<StoreDecor&>(deco), name))
        return Value(*flag);
    const Field* f = find_field(name);
    if (!f)
        return std::nullopt;
    return std::visit(
        [this](auto member) -> Value {
            const auto& v = this->*member;
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, geom::Color>)
                return color_value(v);
            else if constexpr (std::is_same_v<T, OverscanValue>)
                return std::visit([](const auto& x) { return Value(x); }, v);
            else
                return Value(v);
        },
        f->member);
}

// A flag takes the truthiness of any value. A field checks the value's shape for its type and
// returns BadValue with the field unchanged.
SetResult LaserOperation::set_attr(std::string_view name, Value value) {
    if (auto flag = flag_of(deco, name)) {
        *flag = value.truthy();
        return SetResult::Ok;
    }
    const Field* f = find_field(name);
    if (!f)
        return SetResult::NoSuchAttribute;
    return std::visit(
        [this, &value](auto member) -> SetResult {
            auto& field = this->*member;
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) {
                if (!value.is_text())
                    return SetResult::BadValue;
                field = value.as_text();
            } else if constexpr (std::is_same_v<T, bool>) {
                // A bool field accepts only numbers here, so the text "False" is BadValue. Text
                // booleans go through set_keyword.
                if (!value.is_number())
                    return SetResult::BadValue;
                field = value.truthy();
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                auto i = whole_of(value);
                if (!i)
                    return SetResult::BadValue;
                field = *i;
            } else if constexpr (std::is_same_v<T, double>) {
                // A real is stored as to_real gives it; nothing here checks that it is finite.
                auto r = value.to_real();
                if (!r)
                    return SetResult::BadValue;
                field = *r;
            } else if constexpr (std::is_same_v<T, geom::Color>) {
                auto c = color_of(value);
                if (!c)
                    return SetResult::BadValue;
                field = *c;
            } else {
                // An overscan keeps text as text and otherwise takes a whole number, so a real is
                // truncated, as in whole_of.
                if (value.is_text())
                    field = value.as_text();
                else if (auto i = whole_of(value))
                    field = *i;
                else
                    return SetResult::BadValue;
            }
            return SetResult::Ok;
        },
        f->member);
}

// Keyword construction may receive text from saved files, so text is parsed per type. Non-text
// values go to set_attr, except "operation", which str_of first turns into text.
SetResult LaserOperation::set_keyword(std::string_view name, const Value& value) {
    const Field* f = find_field(name);
    // The status and the decoration flags are not construction keywords.
    if (!f || name.front() == '_')
        return SetResult::NoSuchAttribute;
    if (!value.is_text()) {
        if (name == "operation")
            return set_attr(name, Value(str_of(value)));
        return set_attr(name, value);
    }
    std::string_view text = value.as_text();
    return std::visit(
        [this, text](auto member) -> SetResult {
            auto& field = this->*member;
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // The text is stored verbatim, without trimming.
                field = std::string(text);
            } else if constexpr (std::is_same_v<T, bool>) {
                // As `set` and `-s` read booleans: a saved "False" stays false.
                field = text_is_true(trim_blanks(text));
            } else if constexpr (std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, OverscanValue>) {
                // Unlike set_attr, an overscan given as text always becomes a whole number here:
                // "12" gives 12, and "wide" gives BadValue.
                auto i = parse_whole(text);
                if (!i)
                    return SetResult::BadValue;
                field = *i;
            } else if constexpr (std::is_same_v<T, double>) {
                auto r = parse_real(text);
                if (!r)
                    return SetResult::BadValue;
                field = *r;
            } else {
                // The trimmed text is tried as a colour first. Failing that, it is tried as a
                // whole number through color_of, so "4294967295" passes and "5000000000" fails the
                // range check.
                auto c = geom::Color::parse(trim_blanks(text));
                if (!c) {
                    auto i = parse_whole(text);
                    if (!i || !(c = color_of(Value(*i))))
                        return SetResult::BadValue;
                }
                field = *c;
            }
            return SetResult::Ok;
        },
        f->member);
}

} // namespace vantrel::elements
