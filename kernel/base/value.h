#pragma once
// The one dynamic value of the program: settings, signal arguments, command arguments and the
// console's listings all carry a Value. bool and int are distinct alternatives on purpose:
// consumers test them in their own order (a stored boolean is written as an integer).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vantrel {

// A colour packed as alpha, red, green, blue from the high byte down.
struct Color {
    std::uint32_t argb = 0;
    friend bool operator==(Color, Color) = default;
};

using Bytes = std::vector<std::uint8_t>;

// Base of every object a Value can point to (elements, operations, paths, modules, plotters).
class Object {
public:
    virtual ~Object();
    // The form used in listings of objects, such as "Spooler()".
    virtual std::string repr() const;
    // The display form, such as "halvorn:1"; the listing form unless a class says otherwise.
    virtual std::string str() const { return repr(); }
};

using ObjectPtr = std::shared_ptr<Object>;
using Function = std::shared_ptr<const std::function<void()>>;

struct List;

// The types a setting can be declared with.
enum class ValueType { Text, Int, Real, Bool, Color };

class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Color,
                                 Bytes, std::shared_ptr<const List>, ObjectPtr, Function>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    Value(I i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(static_cast<double>(f)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Color c) : v_(c) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(List list);
    Value(ObjectPtr object) : v_(std::move(object)) {}
    template <class T>
        requires std::is_base_of_v<Object, T>
    Value(std::shared_ptr<T> object) : v_(ObjectPtr(std::move(object))) {}
    Value(Function f) : v_(std::move(f)) {}

    static Value list(std::vector<Value> items);
    static Value tuple(std::vector<Value> items);
    static Value function(std::function<void()> f);

    bool is_none() const { return std::holds_alternative<std::monostate>(v_); }
    bool is_bool() const { return std::holds_alternative<bool>(v_); }
    bool is_int() const { return std::holds_alternative<std::int64_t>(v_); }
    bool is_real() const { return std::holds_alternative<double>(v_); }
    bool is_text() const { return std::holds_alternative<std::string>(v_); }
    bool is_color() const { return std::holds_alternative<Color>(v_); }
    bool is_bytes() const { return std::holds_alternative<Bytes>(v_); }
    bool is_list() const { return std::holds_alternative<std::shared_ptr<const List>>(v_); }
    bool is_object() const { return std::holds_alternative<ObjectPtr>(v_); }
    bool is_function() const { return std::holds_alternative<Function>(v_); }
    // An int, a real or a bool: a value that has a number.
    bool is_number() const { return is_int() || is_real() || is_bool(); }

    // Exact accessors: throw ValueError when the value holds another type.
    bool as_bool() const;
    std::int64_t as_int() const;
    double as_real() const;
    const std::string& as_text() const;
    Color as_color() const;
    const Bytes& as_bytes() const;
    const List& as_list() const;
    const ObjectPtr& as_object() const;
    const Function& as_function() const;

    // Coercions used by typed settings: int from bool, real from int or bool; nothing when the
    // value has no such number (texts are not parsed here).
    std::optional<std::int64_t> to_int() const;
    std::optional<double> to_real() const;
    // Truthiness: nothing, false, 0, 0.0, "" and empty lists are false.
    bool truthy() const;

    template <class T> const T* get_if() const { return std::get_if<T>(&v_); }
    template <class T> std::shared_ptr<T> object_as() const {
        auto p = std::get_if<ObjectPtr>(&v_);
        return p ? std::dynamic_pointer_cast<T>(*p) : nullptr;
    }

    const Storage& storage() const { return v_; }
    std::size_t index() const { return v_.index(); }

    friend bool operator==(const Value& a, const Value& b);

private:
    Storage v_;
};

struct List {
    std::vector<Value> items;
    bool is_tuple = false;
};

// The zero of a declared type: "", 0, 0.0, false, colour 0.
Value zero_of(ValueType type);

} // namespace vantrel
