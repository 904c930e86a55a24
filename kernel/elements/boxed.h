#pragma once
// A value kept in a heap block of its own, with the value's semantics: a copy copies the value,
// a move hands the block over. A variant whose rare alternative is large holds it boxed, so the
// variant, and everything holding the common alternatives, stays the size of those.
#include <cassert>
#include <memory>
#include <utility>

namespace vantrel::elements {

template <class T> class Boxed {
public:
    Boxed()
        : value_(std::make_unique<T>()) {}
    // Implicit, so that a T is given wherever its box is wanted.
    Boxed(T value)
        : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    // The box moved from holds nothing until it is given a value again.
    Boxed(Boxed&& other) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&& other) noexcept = default;
    ~Boxed() = default;

    T& operator*() {
        assert(value_);
        return *value_;
    }
    const T& operator*() const {
        assert(value_);
        return *value_;
    }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

private:
    std::unique_ptr<T> value_;
};

} // namespace vantrel::elements
