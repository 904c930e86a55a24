#pragma once
// A scheduled job: a process that a device's scheduler thread runs every `interval` seconds,
// `times` times or without end. Time is the monotonic clock, so a wall-clock step never stalls
// a job. Arguments are bound into the process by a closure.
#include "kernel/base/clock.h"
#include "kernel/base/value.h"
#include "kernel/trace.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class Job : public Object, public Traceable {
public:
    // The first run is due one interval after construction, not after scheduling.
    explicit Job(std::function<void()> process = {}, double interval = 1.0,
                 std::optional<int> times = std::nullopt, const Clock& clock = Clock::system());

    // What the scheduler calls; empty does nothing. Set before the job is scheduled.
    std::function<void()> process;

    double interval() const;
    void set_interval(double seconds);
    // Runs left; nothing is unlimited, -1 marks a cancelled job.
    std::optional<int> times() const;
    void set_times(std::optional<int> times);
    std::optional<TimePoint> last_run() const;
    // Nothing while the job runs and after it was skipped.
    std::optional<TimePoint> next_run() const;

    // Due at `now`.
    bool scheduled(TimePoint now) const;
    // Moves the job onto another clock, keeping the time left until it is due. Modules are
    // built before they know their device; attach and scheduling put them on the device's
    // clock (the same real clock outside tests, so nothing changes there).
    void use_clock(const Clock& clock);
    // The scheduler drops the job at its next due time without running it.
    void cancel();
    // Called from inside `process`: the next run comes `seconds` later than usual. Outside a
    // run it moves the pending due time.
    void delay_next(double seconds);

    // The scheduler's rule for a job found due: counts `times` down, runs `process` (an
    // exception goes to the process-wide handler and the job keeps its schedule), then sets
    // the next due time one interval after the end of the run. Returns true when the job list
    // needs its clean-up (a job whose runs are used up or that was cancelled).
    bool run_due(const Clock& clock);

    // Whether the job is on a device's list; kept by the device under its job lock, so a pass
    // over a snapshot skips jobs unscheduled meanwhile.
    bool in_job_list() const { return in_list_.load(std::memory_order_acquire); }
    void set_in_job_list(bool in) { in_list_.store(in, std::memory_order_release); }
    // Used up or cancelled: the clean-up removes it.
    bool finished() const;

    std::string repr() const override;

protected:
    // Runs `process`; modules override to add their trace.
    virtual void run_process();

private:
    mutable std::mutex mutex_;
    const Clock* clock_;
    double interval_;
    std::optional<int> times_;
    std::optional<TimePoint> last_run_;
    std::optional<TimePoint> next_run_;
    double pending_delay_ = 0.0;
    bool running_ = false;
    std::atomic<bool> in_list_{false};
};

// A device's job list. Passes walk a snapshot, so jobs may be scheduled and unscheduled from
// any thread while a pass runs; a job taken off meanwhile is skipped, one added meanwhile runs
// from the next pass.
class JobList {
public:
    // Appends unless already listed (by pointer); returns whether it was added.
    bool add(std::shared_ptr<Job> job);
    bool remove(const Job& job);
    bool contains(const Job& job) const;
    std::vector<std::shared_ptr<Job>> snapshot() const;
    std::size_t size() const;
    // One scheduler pass: runs every listed job due at `now`, in list order, then drops the
    // used-up and cancelled ones. End-of-run times come from `clock`.
    void run_pass(TimePoint now, const Clock& clock);
    // Takes every job off (a device that ends).
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

} // namespace vantrel
