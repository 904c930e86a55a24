#pragma once
// Attributes by name: settings and other values of an object that the console's `set`, `-s`,
// windows, `flush` and the savers read and write by name. A device keeps them in a locked
// AttributeBag; hot paths take a typed Setting<T> handle once and read it without a map lookup.
//
// Attributes are written from the GUI thread and read on scheduler threads, so every read and
// write takes a lock: the bag's for the name table, the attribute's own for its value.
#include "kernel/base/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrel {

enum class SetResult { Ok, NoSuchAttribute, ReadOnly, BadValue };

// An object whose attributes can be listed, read and written by name.
class Reflectable {
public:
    virtual ~Reflectable() = default;
    // Every attribute name, "_private" ones included.
    virtual std::vector<std::string> attribute_names() const = 0;
    // The value, or nothing when there is no such attribute (an attribute holding nothing gives
    // a Value that is none).
    virtual std::optional<Value> get_attr(std::string_view name) const = 0;
    virtual SetResult set_attr(std::string_view name, Value value) = 0;
};

// One attribute's value with its own lock. Typed handles share it with the bag, so a value
// written by name is what the handle reads next.
class AttributeSlot {
public:
    explicit AttributeSlot(Value value = {})
        : value_(std::move(value)) {}

    Value load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(Value value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Stores `value` only when the slot holds nothing; returns the value held afterwards.
    Value store_if_none(Value value) {
        std::lock_guard lock(mutex_);
        if (value_.is_none())
            value_ = std::move(value);
        return value_;
    }
    // Calls f(const Value&) under the lock, for readers that need no copy.
    template <class F> decltype(auto) read(F&& f) const {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(value_);
    }

private:
    mutable std::mutex mutex_;
    Value value_;
};

// The one table of typed reads: an integer from an int, a bool or a colour; a real from any
// number; a bool from any value's truthiness; a text only from a text; a colour from a colour or
// an integer that fits 32 bits (colours are stored as their packed integer). Nothing when the
// value does not convert; texts are never parsed here.
template <class T> std::optional<T> value_as(const Value& value);

// A boolean, a whole number (not 0 is true) or a text read as the settings file's booleans are
// (bool_from_text); nothing for any other value, so a setting that holds one reads as its
// default.
template <> std::optional<bool> value_as<bool>(const Value& value);
template <> inline std::optional<std::int64_t> value_as<std::int64_t>(const Value& value) {
    return value.to_int();
}
template <> inline std::optional<double> value_as<double>(const Value& value) {
    return value.to_real();
}
template <> inline std::optional<std::string> value_as<std::string>(const Value& value) {
    if (auto p = value.get_if<std::string>())
        return *p;
    return std::nullopt;
}
template <> std::optional<Color> value_as<Color>(const Value& value);

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
         !std::is_same_v<T, std::int64_t>) std::optional<T> value_as(const Value& value) {
    auto i = value.to_int();
    if (!i || !std::in_range<T>(*i))
        return std::nullopt;
    return static_cast<T>(*i);
}

// The declared type that a C++ type stands for in setting(type, key, default).
template <class T> constexpr ValueType value_type_of() {
    if constexpr (std::is_same_v<T, bool>)
        return ValueType::Bool;
    else if constexpr (std::is_integral_v<T>)
        return ValueType::Int;
    else if constexpr (std::is_floating_point_v<T>)
        return ValueType::Real;
    else if constexpr (std::is_same_v<T, Color>)
        return ValueType::Color;
    else {
        static_assert(std::is_same_v<T, std::string>,
                      "settings are bool, integer, real, text or Color");
        return ValueType::Text;
    }
}

// The declared type a value is stored and read back with, or nothing for values that are not
// settings (lists, objects, bytes, functions, nothing).
inline std::optional<ValueType> setting_type_of(const Value& value) {
    if (value.is_text())
        return ValueType::Text;
    if (value.is_bool())
        return ValueType::Bool;
    if (value.is_int())
        return ValueType::Int;
    if (value.is_real())
        return ValueType::Real;
    if (value.is_color())
        return ValueType::Color;
    return std::nullopt;
}

// A typed view of one attribute, taken once by the code that reads it often. get() locks only
// the attribute's own slot. When the attribute holds a value that does not convert to T (its
// type was changed by name), get() gives the default the handle was taken with.
template <class T> class Setting {
public:
    Setting() = default;
    Setting(std::shared_ptr<AttributeSlot> slot, T fallback)
        : slot_(std::move(slot))
        , fallback_(std::move(fallback)) {}

    T get() const {
        if (!slot_)
            return fallback_;
        return slot_->read([this](const Value& v) -> T {
            if (v.is_none())
                return fallback_;
            auto typed = value_as<T>(v);
            return typed ? std::move(*typed) : fallback_;
        });
    }
    T operator*() const { return get(); }
    void set(T value) {
        if (slot_)
            slot_->store(Value(std::move(value)));
    }
    // Whether the handle is bound to an attribute (a default-constructed one is not).
    explicit operator bool() const { return slot_ != nullptr; }

private:
    std::shared_ptr<AttributeSlot> slot_;
    T fallback_{};
};

// Attributes of one object by name, sorted by name. Slots are never removed, so a handle stays
// bound for the object's life.
class AttributeBag {
public:
    AttributeBag() = default;
    // A copy holds copies of the values in slots of its own.
    AttributeBag(const AttributeBag& other);
    AttributeBag& operator=(const AttributeBag& other);

    bool contains(std::string_view name) const;
    // Nothing when there is no such attribute.
    std::optional<Value> get(std::string_view name) const;
    // Creates the attribute or replaces its value (handles see the new value).
    void set(std::string_view name, Value value);
    // The slot of the attribute, created holding nothing when absent.
    std::shared_ptr<AttributeSlot> slot(std::string_view name);
    // The slot when the attribute exists, else null.
    std::shared_ptr<AttributeSlot> find_slot(std::string_view name) const;
    std::vector<std::string> names() const;
    // Every (name, value), sorted by name, taken under one lock.
    std::vector<std::pair<std::string, Value>> snapshot() const;
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<AttributeSlot>, std::less<>> slots_;
};

} // namespace vantrel
