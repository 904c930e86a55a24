/*
 * Locked queue operations of the device spooler: each change happens under mutex_, then waiters in
 * wait_for_room are woken and the new length is announced through the owning device. Removal paths
 * move the dropped jobs out first so they are destroyed after the lock is released.
 */
#include "kernel/spooler.h"

#include <algorithm>

#include "kernel/device.h"

namespace vantrel {

Spooler::Spooler() : Module(SPOOLER_INSTANCE) {}

std::shared_ptr<Spooler> spooler_of(const Device& device) {
    return device.find_as<Spooler>("module", SPOOLER_INSTANCE);
}

SpoolJobPtr Spooler::peek() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? nullptr : queue_.front();
}

SpoolJobPtr Spooler::try_pop() {
    SpoolJobPtr head;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return nullptr;
        head = std::move(queue_.front());
        queue_.pop_front();
    }
    // Wakes producers blocked in wait_for_room, now that the queue is one shorter.
    shrunk_.notify_all();
    signal_queue();
    return head;
}

void Spooler::append_locked(SpoolJobPtr job) {
    // A null job is ignored, though job() and jobs() still send the signal.
    if (job)
        queue_.push_back(std::move(job));
}

void Spooler::job(int code) { job(std::make_shared<CommandJob>(Command(code))); }

void Spooler::job(Command command) { job(std::make_shared<CommandJob>(std::move(command))); }

void Spooler::job(SpoolJobPtr job) {
    {
        std::lock_guard lock(mutex_);
        append_locked(std::move(job));
    }
    signal_queue();
}

void Spooler::jobs(std::vector<SpoolJobPtr> items) {
    {
        std::lock_guard lock(mutex_);
        for (auto& item : items)
            append_locked(std::move(item));
    }
    signal_queue();
}

bool Spooler::job_if_idle(SpoolJobPtr job) {
    {
        std::lock_guard lock(mutex_);
        // A null job is refused like a busy queue: nothing is queued and nothing is signalled.
        if (!queue_.empty() || !job)
            return false;
        append_locked(std::move(job));
    }
    signal_queue();
    return true;
}

bool Spooler::job_if_idle(Command command) {
    return job_if_idle(std::make_shared<CommandJob>(std::move(command)));
}

void Spooler::clear_queue() {
    std::deque<SpoolJobPtr> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    // The jobs die outside the lock: an operation's destructor may be arbitrary work.
    dropped.clear();
    shrunk_.notify_all();
    signal_queue();
}

void Spooler::remove(const SpoolJob* job) {
    // Holds the removed job so it is destroyed after the lock is released, as in clear_queue.
    SpoolJobPtr dropped;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(queue_.begin(), queue_.end(),
                               [job](const SpoolJobPtr& queued) { return queued.get() == job; });
        if (it != queue_.end()) {
            dropped = std::move(*it);
            queue_.erase(it);
        }
    }
    shrunk_.notify_all();
    signal_queue();
}

std::vector<SpoolJobPtr> Spooler::snapshot() const {
    std::lock_guard lock(mutex_);
    return {queue_.begin(), queue_.end()};
}

std::size_t Spooler::size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool Spooler::wait_for_room(std::size_t limit, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so spurious wakeups are harmless; with limit 0 it
    // never holds, and the call returns false after the full timeout.
    return shrunk_.wait_for(lock, timeout, [&] { return queue_.size() < limit; });
}

void Spooler::signal_queue() {
    std::lock_guard order(signal_mutex_);
    // A spooler not attached to a device announces nothing.
    Device* owner = device();
    if (!owner)
        return;
    // size() locks mutex_ afresh inside signal_mutex_, so of two concurrent changes the later
    // signal carries the later length.
    owner->signal(SPOOLER_QUEUE_SIGNAL, {Value(size())});
}

} // namespace vantrel
