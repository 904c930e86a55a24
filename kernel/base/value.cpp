/*
 * Implements Value's exact accessors, coercions, truthiness and equality over its variant storage.
 * Every exact accessor goes through one helper that throws ValueError naming the wanted type and
 * the value's listing form. Coercions widen bool and colour to numbers but never parse texts. A
 * list lives behind a shared pointer to a const List, so copies of a Value share one list that
 * none of them can change.
 */
#include "kernel/base/value.h"

#include "kernel/base/errors.h"
#include "kernel/base/textform.h"

namespace vantrel {

Object::~Object() = default;
std::string Object::repr() const { return "Object()"; }

// Lists and tuples are both this one alternative; only is_tuple tells them apart.
Value::Value(List list) : v_(std::make_shared<const List>(std::move(list))) {}

Value Value::list(std::vector<Value> items) { return Value(List{std::move(items), false}); }
Value Value::tuple(std::vector<Value> items) { return Value(List{std::move(items), true}); }
Value Value::function(std::function<void()> f) {
    return Value(std::make_shared<const std::function<void()>>(std::move(f)));
}

namespace {
// Returns the stored alternative by reference; any mismatch, even an int asked for as a real,
// throws with the value shown by repr_of.
template <class T> const T& exact(const Value& value, const char* wanted) {
    if (auto p = value.get_if<T>())
        return *p;
    throw ValueError(std::string("expected ") + wanted + ", got " + repr_of(value));
}
} // namespace

bool Value::as_bool() const { return exact<bool>(*this, "a boolean"); }
std::int64_t Value::as_int() const { return exact<std::int64_t>(*this, "a whole number"); }
double Value::as_real() const { return exact<double>(*this, "a real number"); }
const std::string& Value::as_text() const { return exact<std::string>(*this, "a text"); }
Color Value::as_color() const { return exact<Color>(*this, "a colour"); }
const Bytes& Value::as_bytes() const { return exact<Bytes>(*this, "bytes"); }
const List& Value::as_list() const { return *exact<std::shared_ptr<const List>>(*this, "a list"); }
const ObjectPtr& Value::as_object() const { return exact<ObjectPtr>(*this, "an object"); }
const Function& Value::as_function() const { return exact<Function>(*this, "a function"); }

// A real is never coerced, even a whole one like 3.0; a colour gives its packed argb as an
// unsigned number, so 0xffffffff becomes 4294967295, not -1.
std::optional<std::int64_t> Value::to_int() const {
    if (auto p = std::get_if<std::int64_t>(&v_))
        return *p;
    if (auto p = std::get_if<bool>(&v_))
        return *p ? 1 : 0;
    if (auto p = std::get_if<Color>(&v_))
        return static_cast<std::int64_t>(p->argb);
    return std::nullopt;
}

std::optional<double> Value::to_real() const {
    if (auto p = std::get_if<double>(&v_))
        return *p;
    // Goes through to_int so that bools and colours also give a real.
    if (auto i = to_int())
        return static_cast<double>(*i);
    return std::nullopt;
}

bool Value::truthy() const {
    return std::visit(
        [](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            // A colour is true even when it is zero; objects and functions are true when their
            // pointer is set.
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else if constexpr (std::is_same_v<T, bool>)
                return x;
            else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>)
                return x != 0;
            else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>)
                return !x.empty();
            else if constexpr (std::is_same_v<T, Color>)
                return true;
            else if constexpr (std::is_same_v<T, std::shared_ptr<const List>>)
                return x && !x->items.empty();
            else
                return static_cast<bool>(x);
        },
        v_);
}

bool operator==(const Value& a, const Value& b) {
    // Different alternatives are never equal, which keeps true apart from 1 and 1 apart from 1.0.
    if (a.v_.index() != b.v_.index())
        return false;
    // Lists compare by flag and content, since comparing the pointers alone would make two equal
    // lists differ; one shared pointer short-cuts to true.
    if (auto la = std::get_if<std::shared_ptr<const List>>(&a.v_)) {
        const auto& lb = std::get<std::shared_ptr<const List>>(b.v_);
        if (la->get() == lb.get())
            return true;
        if (!*la || !lb)
            return false;
        return (*la)->is_tuple == lb->is_tuple && (*la)->items == lb->items;
    }
    // The variant's own comparison makes objects and functions equal only when they are the same
    // pointer.
    return a.v_ == b.v_;
}

Value zero_of(ValueType type) {
    switch (type) {
    case ValueType::Text:
        return Value(std::string());
    case ValueType::Int:
        return Value(0);
    case ValueType::Real:
        return Value(0.0);
    case ValueType::Bool:
        return Value(false);
    case ValueType::Color:
        return Value(Color{0});
    }
    // Reached only for a ValueType outside the listed enumerators.
    return Value();
}

} // namespace vantrel
