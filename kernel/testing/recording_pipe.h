#pragma once
// A pipe for tests: keeps what was written, in order, realtime bytes apart, and reports a
// length the test sets. It is a module too, so a device can open it as its "pipe".
#include "kernel/module.h"
#include "kernel/pipe.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace vantrel::testing {

class RecordingPipe : public Module, public Pipe {
public:
    using Pipe::realtime_write;
    using Pipe::write;

    RecordingPipe()
        : Module("pipe") {}

    std::size_t length() const override { return length_.load(); }
    void set_length(std::size_t n) { length_ = n; }

    void open() override { ++opened; }
    void close() override { ++closed; }
    void write(std::span<const std::uint8_t> bytes) override {
        {
            std::lock_guard lock(mutex_);
            written_.append(bytes.begin(), bytes.end());
        }
        if (on_write)
            on_write();
    }
    void realtime_write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        realtime_.append(bytes.begin(), bytes.end());
    }

    // Everything written so far.
    std::string written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    // What was written since the last take.
    std::string take() {
        std::lock_guard lock(mutex_);
        std::string fresh = written_.substr(taken_);
        taken_ = written_.size();
        return fresh;
    }
    std::string realtime_written() const {
        std::lock_guard lock(mutex_);
        return realtime_;
    }

    // Called after every write, outside the lock.
    std::function<void()> on_write;
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};

private:
    std::atomic<std::size_t> length_{0};
    mutable std::mutex mutex_;
    std::string written_;
    std::size_t taken_ = 0;
    std::string realtime_;
};

} // namespace vantrel::testing
