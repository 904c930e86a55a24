#pragma once
// Threads of the program. Every thread starts through a device's `threaded`, which starts it
// here. None is a daemon: main ends with ThreadRegistry::wait_all(), which joins every thread,
// so no static is destroyed under a running thread.
#include "kernel/module.h"

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

// A running (or ended) thread as other parties see it: any number of them may wait for it.
class ThreadHandle : public Object, public HasThreadState {
public:
    explicit ThreadHandle(std::string name)
        : name_(std::move(name)) {}

    // The full name; the system name of the thread is cut to 15 bytes.
    const std::string& name() const { return name_; }
    bool is_alive() const;
    bool finished() const;
    // STATE_INITIALIZE before it runs, STATE_ACTIVE while it runs, STATE_END once ended.
    int thread_state() const override;
    // True when called on this thread.
    bool is_current() const;

    void wait() const;
    // Waits at most `seconds`; true when the thread has ended.
    bool wait_for(double seconds) const;

    // How to ask the thread to end, for threads that can be asked.
    void set_stop(std::function<void()> stop);
    bool has_stop() const;
    void stop();

    // "Thread(Device1)"
    std::string repr() const override;

private:
    friend class ThreadRegistry;
    void mark_started();
    void mark_finished();

    const std::string name_;
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::thread::id id_;
    int state_ = STATE_INITIALIZE;
    std::function<void()> stop_;
};

class ThreadRegistry {
public:
    static ThreadRegistry& instance();

    // Starts `body` on a new thread named by the handle. An exception that escapes the body
    // goes to the process-wide handler. The body is destroyed before the handle reports the
    // end, so whatever it owns (a device holding itself alive) is gone by then.
    void start(const std::shared_ptr<ThreadHandle>& handle, std::function<void()> body);
    // Joins every thread, also those started while waiting; the calling thread itself, when
    // it is one of them, is skipped.
    void wait_all();
    // Joins the threads that have already ended, without waiting for any other. Also runs at
    // exit, for programs and tests that end without wait_all.
    void reap_finished();
    // Threads started and not yet joined.
    std::size_t count() const;

private:
    ThreadRegistry() = default;
    std::vector<std::thread> take_finished();
    struct Entry {
        std::shared_ptr<ThreadHandle> handle;
        std::thread thread;
    };
    mutable std::mutex mutex_;
    std::list<Entry> entries_;
};

} // namespace vantrel
