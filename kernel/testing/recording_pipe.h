#pragma once
// A pipe for tests: keeps what was written, in order, and reports a length the test sets.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/pipe.h"

namespace vantrel::testing {

class RecordingPipe : public Pipe {
public:
    using Pipe::realtime_write;
    using Pipe::write;

    std::size_t length() const override { return length_.load(); }
    void set_length(std::size_t n) { length_ = n; }

    void open() override { ++opened; }
    void close() override { ++closed; }
    void write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        written_.append(bytes.begin(), bytes.end());
    }
    void realtime_write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        realtime_.append(bytes.begin(), bytes.end());
    }

    std::string written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    std::string realtime_written() const {
        std::lock_guard lock(mutex_);
        return realtime_;
    }

    std::atomic<int> opened{0};
    std::atomic<int> closed{0};

private:
    std::atomic<std::size_t> length_{0};
    mutable std::mutex mutex_;
    std::string written_;
    std::string realtime_;
};

} // namespace vantrel::testing
