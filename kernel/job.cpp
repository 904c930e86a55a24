/*
 * Schedules callbacks by due time: each Job guards its interval, remaining count and due time with
 * its own mutex, and JobList holds shared jobs that a scheduler drives through run_pass. A pass
 * works on a copy of the list and sends each job that is still flagged as listed and is due
 * through run_due. It then erases the jobs whose count has reached zero or below.
 */
#include "kernel/job.h"

#include "kernel/base/exception_hook.h"
#include "kernel/base/textform.h"

#include <algorithm>
#include <fmt/format.h>

namespace vantrel {

Job::Job(std::function<void()> p, double interval, std::optional<int> times, const Clock& clock)
    : process(std::move(p))
    , clock_(&clock)
    , interval_(interval)
    , times_(times)
    , next_run_(clock.now() + from_seconds(interval)) {}

double Job::interval() const {
    std::lock_guard lock(mutex_);
    return interval_;
}
void Job::set_interval(double seconds) {
    std::lock_guard lock(mutex_);
    interval_ = seconds;
}
std::optional<int> Job::times() const {
    std::lock_guard lock(mutex_);
    return times_;
}
void Job::set_times(std::optional<int> times) {
    std::lock_guard lock(mutex_);
    times_ = times;
}
std::optional<TimePoint> Job::last_run() const {
    std::lock_guard lock(mutex_);
    return last_run_;
}
std::optional<TimePoint> Job::next_run() const {
    std::lock_guard lock(mutex_);
    return next_run_;
}

bool Job::scheduled(TimePoint now) const {
    std::lock_guard lock(mutex_);
    return next_run_ && now >= *next_run_;
}

void Job::use_clock(const Clock& clock) {
    std::lock_guard lock(mutex_);
    if (clock_ == &clock)
        return;
    // The time left is kept, not the absolute due time. A job due at 13 on an old clock reading 10
    // becomes due at 103 on a new clock reading 100. A running job has no due time to move.
    if (next_run_ && !running_)
        next_run_ = clock.now() + (*next_run_ - clock_->now());
    clock_ = &clock;
}

void Job::cancel() {
    std::lock_guard lock(mutex_);
    times_ = -1;
}

bool Job::finished() const {
    std::lock_guard lock(mutex_);
    return times_ && *times_ <= 0;
}

void Job::delay_next(double seconds) {
    std::lock_guard lock(mutex_);
    // During a run next_run_ is empty and is overwritten at the end, so the delay is kept aside
    // and added there once.
    if (running_)
        pending_delay_ += seconds;
    else if (next_run_)
        *next_run_ += from_seconds(seconds);
}

bool Job::run_due(const Clock& clock) {
    bool cleanup = false;
    {
        std::lock_guard lock(mutex_);
        // Cleared first, so the job is not due while it runs or after a skipped run. A count of 1
        // drops to 0 and still runs once. A count of -1 from cancel drops to -2 and returns
        // without running.
        next_run_.reset();
        if (times_) {
            *times_ -= 1;
            cleanup = *times_ <= 0;
            if (*times_ < 0)
                return cleanup;
        }
        running_ = true;
        pending_delay_ = 0.0;
    }
    // The job's lock is not held here, so process can call delay_next or cancel on this same job
    // without blocking on the non-recursive mutex. repr below also takes that lock, through
    // interval().
    try {
        run_process();
    } catch (...) {
        report_exception(std::current_exception(), repr());
    }
    TimePoint end = clock.now();
    std::lock_guard lock(mutex_);
    running_ = false;
    last_run_ = end;
    next_run_ = end + from_seconds(interval_ + pending_delay_);
    pending_delay_ = 0.0;
    return cleanup;
}

void Job::run_process() {
    VT_TRACE(*this, "process");
    if (process)
        process();
}

bool JobList::add(std::shared_ptr<Job> job) {
    std::lock_guard lock(mutex_);
    for (const auto& j : jobs_)
        if (j == job)
            return false;
    job->set_in_job_list(true);
    jobs_.push_back(std::move(job));
    return true;
}

bool JobList::remove(const Job& job) {
    std::lock_guard lock(mutex_);
    auto it =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j.get() == &job; });
    if (it == jobs_.end())
        return false;
    (*it)->set_in_job_list(false);
    jobs_.erase(it);
    return true;
}

bool JobList::contains(const Job& job) const {
    std::lock_guard lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j.get() == &job; });
}

std::vector<std::shared_ptr<Job>> JobList::snapshot() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

std::size_t JobList::size() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void JobList::run_pass(TimePoint now, const Clock& clock) {
    bool cleanup = false;
    // The copy is taken under the list lock and walked without it, so a process may add or remove
    // jobs without blocking.
    for (const auto& job : snapshot()) {
        if (!job->in_job_list() || !job->scheduled(now))
            continue;
        // run_due comes before the ||, so every due job still runs once cleanup is already true.
        cleanup = job->run_due(clock) || cleanup;
    }
    if (!cleanup)
        return;
    std::lock_guard lock(mutex_);
    std::erase_if(jobs_, [](const std::shared_ptr<Job>& j) {
        if (!j->finished())
            return false;
        j->set_in_job_list(false);
        return true;
    });
}

void JobList::clear() {
    std::lock_guard lock(mutex_);
    for (const auto& j : jobs_)
        j->set_in_job_list(false);
    jobs_.clear();
}

std::string Job::repr() const {
    return fmt::format("Job(interval={})", real_repr(interval()));
}

} // namespace vantrel
