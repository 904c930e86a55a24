#pragma once
// A lazy stream written as a C++20 coroutine: command streams, point streams and their
// filters are Generator<T> functions chained one into the next. An exception thrown inside
// the coroutine comes out of next() (or the iterator's ++) in the consumer.
#include <coroutine>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace vantrel {

template <class T> class Generator {
public:
    struct promise_type {
        std::optional<T> current;
        std::exception_ptr error;

        Generator get_return_object() {
            return Generator{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T value) {
            current = std::move(value);
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Generator() = default;
    explicit Generator(Handle handle) : handle_(handle) {}
    Generator(Generator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Generator& operator=(Generator&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    ~Generator() { reset(); }

    // The next value, or nothing once the stream has ended. Rethrows a failure of the stream.
    std::optional<T> next() {
        if (!handle_ || handle_.done())
            return std::nullopt;
        handle_.promise().current.reset();
        handle_.resume();
        if (handle_.promise().error)
            std::rethrow_exception(std::exchange(handle_.promise().error, nullptr));
        if (handle_.done())
            return std::nullopt;
        return std::move(handle_.promise().current);
    }

    bool valid() const { return static_cast<bool>(handle_); }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        explicit iterator(Generator* owner) : owner_(owner) { advance(); }
        const T& operator*() const { return *value_; }
        const T* operator->() const { return &*value_; }
        iterator& operator++() {
            advance();
            return *this;
        }
        void operator++(int) { advance(); }
        bool operator==(std::default_sentinel_t) const { return !value_; }

    private:
        void advance() { value_ = owner_->next(); }
        Generator* owner_ = nullptr;
        std::optional<T> value_;
    };

    iterator begin() { return iterator{this}; }
    std::default_sentinel_t end() { return {}; }

private:
    void reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

} // namespace vantrel
