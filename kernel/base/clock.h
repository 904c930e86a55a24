#pragma once
// Scheduled jobs run on a monotonic clock, so a wall-clock step (NTP, a manual change) never
// stalls them. Tests inject a FakeClock and step it by hand.
#include <atomic>
#include <chrono>

namespace vantrel {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;
using Seconds = std::chrono::duration<double>;

inline SteadyClock::duration from_seconds(double s) {
    return std::chrono::duration_cast<SteadyClock::duration>(Seconds(s));
}
inline double to_seconds(SteadyClock::duration d) { return Seconds(d).count(); }

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // The process-wide real clock.
    static Clock& system();
};

class RealClock final : public Clock {
public:
    TimePoint now() const override { return SteadyClock::now(); }
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(TimePoint start = TimePoint{} + std::chrono::hours(1)) : now_(start.time_since_epoch().count()) {}
    TimePoint now() const override { return TimePoint(SteadyClock::duration(now_.load())); }
    void advance(double seconds) { now_ += from_seconds(seconds).count(); }
    void set(TimePoint t) { now_ = t.time_since_epoch().count(); }

private:
    std::atomic<SteadyClock::rep> now_;
};

} // namespace vantrel
