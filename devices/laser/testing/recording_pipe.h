#pragma once
// A pipe that keeps every byte written to it, realtime bytes apart, for the interpreter tests.
#include "kernel/module.h"
#include "kernel/pipe.h"

#include <functional>
#include <mutex>
#include <string>

namespace vantrel::laser::testing {

class RecordingPipe : public Module, public Pipe {
public:
    using Pipe::realtime_write;
    using Pipe::write;
    RecordingPipe() : Module("pipe") {}
    void write(std::span<const std::uint8_t> bytes) override {
        {
            std::lock_guard lock(mutex_);
            text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        if (on_write)
            on_write();
    }
    // Called after every write, outside the lock.
    std::function<void()> on_write;
    void realtime_write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        realtime_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // What was written since the last take.
    std::string take() {
        std::lock_guard lock(mutex_);
        return std::exchange(text_, {});
    }
    std::string realtime() const {
        std::lock_guard lock(mutex_);
        return realtime_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::string realtime_;
};

} // namespace vantrel::laser::testing
