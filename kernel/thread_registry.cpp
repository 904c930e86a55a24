/*
 * Tracks program threads. A ThreadHandle holds one thread's state behind a mutex and a condition
 * variable, so any number of parties can query or wait on it. ThreadRegistry owns the std::thread
 * objects in a list. start registers a thread whose body marks its handle started and then
 * finished, and start, reap_finished and wait_all remove entries under the registry lock and join
 * them outside it.
 */
#include "kernel/thread_registry.h"

#include "kernel/base/clock.h"
#include "kernel/base/exception_hook.h"

#include <fmt/format.h>
#include <pthread.h>

#include <cstdlib>
#include <vector>

namespace vantrel {

bool ThreadHandle::is_alive() const {
    std::lock_guard lock(mutex_);
    return state_ != STATE_END;
}

bool ThreadHandle::finished() const {
    std::lock_guard lock(mutex_);
    return state_ == STATE_END;
}

int ThreadHandle::thread_state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool ThreadHandle::is_current() const {
    std::lock_guard lock(mutex_);
    return state_ == STATE_ACTIVE && id_ == std::this_thread::get_id();
}

// The predicate covers spurious wakeups and a thread that has already ended before the wait began.
void ThreadHandle::wait() const {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return state_ == STATE_END; });
}

bool ThreadHandle::wait_for(double seconds) const {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, from_seconds(seconds), [this] { return state_ == STATE_END; });
}

void ThreadHandle::set_stop(std::function<void()> stop) {
    std::lock_guard lock(mutex_);
    stop_ = std::move(stop);
}

bool ThreadHandle::has_stop() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(stop_);
}

// stop_ is copied under the lock and called after it is released, so the stop function may call
// back into this handle without deadlocking.
void ThreadHandle::stop() {
    std::function<void()> stop;
    {
        std::lock_guard lock(mutex_);
        stop = stop_;
    }
    if (stop)
        stop();
}

std::string ThreadHandle::repr() const {
    return fmt::format("Thread({})", name_);
}

void ThreadHandle::mark_started() {
    std::lock_guard lock(mutex_);
    id_ = std::this_thread::get_id();
    state_ = STATE_ACTIVE;
}

void ThreadHandle::mark_finished() {
    {
        std::lock_guard lock(mutex_);
        state_ = STATE_END;
    }
    // Notified after the lock is released, so woken waiters can take it at once.
    done_.notify_all();
}

ThreadRegistry& ThreadRegistry::instance() {
    // Never destroyed: threads still ending after main returns must find it.
    static ThreadRegistry* registry = [] {
        auto* r = new ThreadRegistry;
        // Registered on the first call, so ended threads are joined at process exit even without
        // wait_all.
        std::atexit([] { ThreadRegistry::instance().reap_finished(); });
        return r;
    }();
    return *registry;
}

std::vector<std::thread> ThreadRegistry::take_finished() {
    std::vector<std::thread> ended;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A thread cannot join itself, so an entry for the calling thread is left in place.
        if (it->handle->finished() && it->thread.get_id() != std::this_thread::get_id()) {
            ended.push_back(std::move(it->thread));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void ThreadRegistry::reap_finished() {
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        ended = take_finished();
    }
    // Joins run outside the lock, so other threads can start threads while these are joined.
    for (auto& t : ended)
        t.join();
}

void ThreadRegistry::start(const std::shared_ptr<ThreadHandle>& handle,
                           std::function<void()> body) {
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        // Join what has ended on the way, so a long run of short threads does not pile up.
        ended = take_finished();
        std::thread thread([handle, body = std::move(body)]() mutable {
            handle->mark_started();
            // pthread names are limited to 16 bytes including the terminator, hence 15 characters.
            pthread_setname_np(pthread_self(), handle->name().substr(0, 15).c_str());
            try {
                body();
            } catch (...) {
                report_exception(std::current_exception(), "Thread " + handle->name());
            }
            body = nullptr;
            handle->mark_finished();
        });
        entries_.push_back(Entry{handle, std::move(thread)});
    }
    for (auto& t : ended)
        t.join();
}

void ThreadRegistry::wait_all() {
    // Loops because threads joined in one pass may have started new ones; it returns only when a
    // pass finds nothing to join.
    for (;;) {
        std::vector<std::thread> to_join;
        {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end();) {
                if (it->thread.get_id() == std::this_thread::get_id()) {
                    ++it;
                    continue;
                }
                to_join.push_back(std::move(it->thread));
                it = entries_.erase(it);
            }
        }
        if (to_join.empty())
            return;
        for (auto& t : to_join)
            t.join();
    }
}

std::size_t ThreadRegistry::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace vantrel
