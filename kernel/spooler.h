#pragma once
// A device's queue of work for its interpreter. Producers on any thread (GUI, console loops,
// servers) append; the device's scheduler thread takes jobs off the head. Every change is
// announced as `spooler;queue` with the new length, sent after the queue lock is released, so
// the spooler lock is never held while the signal hub's lock is taken.
#include "kernel/module.h"
#include "kernel/spool_job.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel {

class Spooler : public Module {
public:
    Spooler();

    std::string repr() const override { return "Spooler()"; }

    // The first job, or null when the queue is empty.
    SpoolJobPtr peek() const;
    // Takes the first job off in one locked step, or gives null (and signals nothing) when the
    // queue is empty. The interpreter fetches with this rather than peek then pop, so no other
    // taker can slip in between.
    SpoolJobPtr try_pop();
    SpoolJobPtr pop() { return try_pop(); }

    // A command number alone.
    void job(int code);
    // A command tuple, kept as it is.
    void job(Command command);
    // A number with its values, queued as one tuple: job(COMMAND_MOVE, x, y).
    template <class First, class... Rest> void job(int code, First&& first, Rest&&... rest) {
        job(Command(code, std::vector<Value>{Value(std::forward<First>(first)),
                                             Value(std::forward<Rest>(rest))...}));
    }
    void job(SpoolJobPtr job);
    // Appends every item in order and signals once.
    void jobs(std::vector<SpoolJobPtr> items);
    // Queues the job only when the queue is empty, checked and appended in one locked step;
    // returns whether it was queued.
    bool job_if_idle(SpoolJobPtr job);
    bool job_if_idle(Command command);

    void clear_queue();
    // Removes that very job (by identity, not by equal contents: two equal operations in the
    // queue are different entries). A job no longer queued changes nothing; the signal is sent
    // either way.
    void remove(const SpoolJob* job);
    void remove(const SpoolJobPtr& job) { remove(job.get()); }

    // A copy of the queue, head first, for windows that list it.
    std::vector<SpoolJobPtr> snapshot() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Waits until fewer than `limit` jobs are queued, or `timeout` has passed; gives whether
    // there is room. A producer that must not outrun the interpreter waits here.
    bool wait_for_room(std::size_t limit, std::chrono::milliseconds timeout) const;

private:
    void append_locked(SpoolJobPtr job);
    void signal_queue();

    mutable std::mutex mutex_;
    mutable std::condition_variable shrunk_; // a job was taken off or removed
    std::deque<SpoolJobPtr> queue_;
    // Orders the signals of concurrent changes: each reads the length afresh inside it, so the
    // last signal sent always carries the current length. Recursive because a detached device
    // turns a signal into a channel line, and a channel watcher runs on this thread and may
    // spool.
    std::recursive_mutex signal_mutex_;
};

// The signal code announcing a change of a spooler's queue.
inline constexpr const char* SPOOLER_QUEUE_SIGNAL = "spooler;queue";
// The instance name a device holds its spooler under.
inline constexpr const char* SPOOLER_INSTANCE = "spooler";

// The device's spooler (its "module" instance "spooler"), or null when it has none.
std::shared_ptr<Spooler> spooler_of(const Device& device);

} // namespace vantrel
