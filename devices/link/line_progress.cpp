/*
 * Turns JobFigures into the six values of a progress signal and back again. LineProgress counts a
 * job's total as it is queued and what the port has taken as it is handed. advance() moves the
 * bytes gone forward from the port's held count; when the line has a speed, gone grows no faster
 * than that speed since the last look. figures() derives the rate from a history of (time, gone)
 * points covering about the rate window, and the seconds left from that rate. queued() opens a job
 * only when none runs, and sample() ends it once the total is final and all of it has gone.
 */
#include "devices/link/line_progress.h"

#include <algorithm>
#include <cmath>

namespace vantrel::link {
namespace {

// The rate is measured over this much of the recent past, and only once this much is seen.
constexpr std::chrono::seconds rate_window{5};
// The rate needs at least 500 ms between the first and last history points. A single look at 0.2 s
// therefore gives no rate, and no seconds left.
constexpr std::chrono::milliseconds shortest_measure{500};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

// The order must match progress_figures: sent, total, total_final, rate, seconds_left (None when
// unset), running.
std::vector<Value> progress_values(const JobFigures& f) {
    return {Value(static_cast<std::int64_t>(f.sent)),
            Value(static_cast<std::int64_t>(f.total)),
            Value(f.total_final),
            Value(f.rate),
            f.seconds_left ? Value(*f.seconds_left) : Value(),
            Value(f.running)};
}

std::optional<JobFigures> progress_figures(std::span<const Value> values) {
    // Refuses anything but exactly six values of these kinds, and negative counts, which could not
    // become unsigned.
    if (values.size() != 6 || !values[0].is_int() || !values[1].is_int() || !values[2].is_bool() ||
        !values[5].is_bool() || values[0].as_int() < 0 || values[1].as_int() < 0)
        return std::nullopt;
    const auto rate = values[3].to_real();
    const auto left = values[4].to_real();
    // The rate must convert to a real. Seconds left may be None, but any other value must convert
    // too.
    if (!rate || (!values[4].is_none() && !left))
        return std::nullopt;
    JobFigures f;
    f.sent = static_cast<std::uint64_t>(values[0].as_int());
    f.total = static_cast<std::uint64_t>(values[1].as_int());
    f.total_final = values[2].as_bool();
    f.rate = *rate;
    if (left)
        f.seconds_left = *left;
    f.running = values[5].as_bool();
    return f;
}

LineProgress::LineProgress(double line_rate)
    : line_rate_(std::max(0.0, line_rate)) {}

void LineProgress::queued(std::uint64_t bytes, TimePoint now) {
    if (bytes == 0)
        return;
    // Only the first bytes after a finished job reset the counts. The history starts with a zero
    // point at `now`, so the rate is measured from the job's start.
    if (!running_) {
        running_ = true;
        total_final_ = false;
        total_ = 0;
        handed_ = 0;
        gone_ = 0;
        waiting_ = 0;
        last_look_ = now;
        history_.clear();
        history_.emplace_back(now, 0.0);
    }
    total_ += bytes;
}

void LineProgress::handed(std::uint64_t bytes, TimePoint now) {
    if (!running_)
        return;
    // Bytes handed now cannot have left before now: the time the line stood caught up does
    // not count towards them.
    advance(waiting_, now);
    // Capped at the total, so `handed_` never exceeds what was queued.
    handed_ = std::min(total_, handed_ + bytes);
}

void LineProgress::dropped(std::uint64_t bytes) {
    if (!running_)
        return;
    // Removes at most the total, and never goes below `handed_`, because bytes the port took
    // cannot be dropped. For example, total 3000, handed 1000 and dropped 2000 gives 1000;
    // dropping 5000 also gives 1000.
    total_ = std::max(handed_, total_ - std::min(total_, bytes));
}

void LineProgress::abandon() {
    running_ = false;
    total_final_ = true;
}

void LineProgress::sample(std::uint64_t port_waiting, bool more_to_come, TimePoint now) {
    if (!running_)
        return;
    advance(port_waiting, now);
    // The job ends only when the total is final and `gone_` has reached it.
    total_final_ = !more_to_come;
    if (total_final_ && gone_ >= static_cast<double>(total_))
        running_ = false;
}

void LineProgress::advance(std::uint64_t port_waiting, TimePoint now) {
    // Capped at `handed_`, so `let_go` never underflows.
    waiting_ = std::min(port_waiting, handed_);
    const double let_go = static_cast<double>(handed_ - waiting_);
    double next = let_go;
    // With a speed, gone grows by at most line_rate times the time elapsed, capped by `let_go`. At
    // 960 B/s over 2 s with a pty reporting 0 held of 10000, that is min(10000, 0 + 1920) = 1920.
    // When no time has passed, gone stays where it is. Without a speed, gone becomes `let_go`
    // directly.
    if (line_rate_ > 0 && last_look_ && now > *last_look_)
        next = std::min(let_go, gone_ + line_rate_ * seconds(now - *last_look_));
    else if (line_rate_ > 0)
        next = gone_;
    // `gone_` never goes back, even when the port reports holding more than before.
    gone_ = std::max(gone_, next);
    // The last look never moves back in time, even when `now` is earlier than it.
    last_look_ = std::max(now, last_look_.value_or(now));
    history_.emplace_back(*last_look_, gone_);
    // Drops the oldest point while the second one already lies outside the window. This keeps at
    // least two points, with one at or before the window's start, so the span covers the whole
    // five seconds.
    while (history_.size() > 2 && history_[1].first <= *last_look_ - rate_window)
        history_.pop_front();
}

JobFigures LineProgress::figures() const {
    JobFigures f;
    f.running = running_;
    f.total = total_;
    // A finished job always reports its total as final.
    f.total_final = total_final_ || !running_;
    f.sent = static_cast<std::uint64_t>(std::floor(gone_));
    if (history_.size() >= 2) {
        const auto& [t0, g0] = history_.front();
        const auto& [t1, g1] = history_.back();
        // For example, gone moving from 0 to 1920 over 2 s gives 960 B/s.
        if (t1 - t0 >= shortest_measure)
            f.rate = (g1 - g0) / seconds(t1 - t0);
    }
    // Zero when the job is done. Otherwise the remainder divided by the rate, such as (4800 -
    // 1920) / 960 = 3 s. While the rate is 0, the value stays unset.
    if (!running_ || f.sent >= f.total)
        f.seconds_left = 0.0;
    else if (f.rate > 0)
        f.seconds_left = static_cast<double>(f.total - f.sent) / f.rate;
    return f;
}

} // namespace vantrel::link
