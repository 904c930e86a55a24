#pragma once
// A deadline a limit away from now. The limit may come from a setting of any size: where now
// plus the limit would pass the clock's end, the deadline is the clock's last moment rather
// than a wrapped time in the past, which would end every wait at once.
#include <chrono>

namespace vantrel::link {

using DeadlineClock = std::chrono::steady_clock;

// `now` + `limit`, no later than the clock's last moment; a negative limit is `now`.
inline DeadlineClock::time_point deadline_after(DeadlineClock::time_point now,
                                                std::chrono::milliseconds limit) {
    if (limit.count() <= 0)
        return now;
    // In milliseconds, so that no limit is converted into the clock's finer unit unchecked.
    const auto room =
        std::chrono::floor<std::chrono::milliseconds>(DeadlineClock::time_point::max() - now);
    if (limit >= room)
        return DeadlineClock::time_point::max();
    return now + limit;
}

} // namespace vantrel::link
