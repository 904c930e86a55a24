/*
 * Captures everything a root device sends to its signal sink, under a mutex, so test threads can
 * read it while other threads keep emitting. The constructor installs the sink, the readers copy
 * or filter the list, and the destructor removes the sink.
 */
#pragma once
// Records the signals a root device hands to its sink, in order, from any thread.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/base/value.h"
#include "kernel/device.h"

namespace vantrel::testing {

class SignalCapture {
public:
    struct Signal {
        std::string code;
        std::vector<Value> values;
    };

    // The sink captures this, so the object cannot be copied, and it clears the sink on
    // destruction so the root never calls into a destroyed capture.
    explicit SignalCapture(Device& root) : root_(root) {
        root.set_signal_sink([this](const std::string& code, const std::vector<Value>& values) {
            std::lock_guard lock(mutex_);
            signals_.push_back({code, values});
        });
    }
    ~SignalCapture() { root_.set_signal_sink({}); }
    SignalCapture(const SignalCapture&) = delete;
    SignalCapture& operator=(const SignalCapture&) = delete;

    // Returns a copy, so the caller can iterate while signals keep arriving.
    std::vector<Signal> all() const {
        std::lock_guard lock(mutex_);
        return signals_;
    }
    // The values of every signal of that code, oldest first.
    std::vector<std::vector<Value>> of(const std::string& code) const {
        std::lock_guard lock(mutex_);
        std::vector<std::vector<Value>> found;
        for (const auto& s : signals_)
            if (s.code == code)
                found.push_back(s.values);
        return found;
    }
    // Goes through of(), which takes the lock, so last itself must not lock the non-recursive
    // mutex.
    std::optional<std::vector<Value>> last(const std::string& code) const {
        auto found = of(code);
        if (found.empty())
            return std::nullopt;
        return found.back();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        signals_.clear();
    }

private:
    Device& root_;
    mutable std::mutex mutex_;
    std::vector<Signal> signals_;
};

} // namespace vantrel::testing
