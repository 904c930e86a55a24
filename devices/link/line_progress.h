#pragma once
// How far the job going out on a line has got. A job is the bytes a controller is given from
// the first one after the line was quiet until the last of them has left for the machine. Its
// total is counted as the interpreter writes it, and is final once the interpreter holds no
// more of the job. What has left is what the port took less what the system says it still
// holds; a port that cannot say (a pty) is taken to carry no more than the line's speed, so
// the machine's end of a slow line is not shown as done while it is still receiving.
//
// Not locked: the controller that owns one guards it. Times are passed in, so tests need no
// clock.
#include "kernel/base/value.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::link {

struct JobFigures {
    // Bytes of the job that have left for the machine.
    std::uint64_t sent = 0;
    // Bytes of the job given to the controller so far.
    std::uint64_t total = 0;
    // No more of the job waits beyond the controller: `total` is the job's.
    bool total_final = false;
    // Bytes per second the line carried lately; 0 before it was measured.
    double rate = 0;
    // The rest of the total at that rate; none while the line carries nothing.
    std::optional<double> seconds_left;
    // Between the job's first byte and the moment its last one has left.
    bool running = false;
};

// The signal a controller announces its job's progress with, and its values: bytes sent, the
// job's total so far, whether that total is final, the measured rate in bytes per second, the
// seconds left (None when not known), and whether the job still runs.
inline constexpr const char* PROGRESS_SIGNAL = "pipe;progress";
std::vector<Value> progress_values(const JobFigures& figures);
// The figures a `pipe;progress` signal carries; none for values of another shape.
std::optional<JobFigures> progress_figures(std::span<const Value> values);

class LineProgress {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // `line_rate`: the most bytes per second the line carries (its baud rate over the ten bits
    // of a framed byte); 0 for a line that takes whatever the port takes.
    explicit LineProgress(double line_rate);

    // Bytes of the job given to the controller; the first after a finished job starts a new
    // one.
    void queued(std::uint64_t bytes, TimePoint now);
    // Bytes the port has taken.
    void handed(std::uint64_t bytes, TimePoint now);
    // Bytes given that will never go out (an abort, a job given up).
    void dropped(std::uint64_t bytes);
    // The job ends here, whatever of it has not left: its sender gave up or ended.
    void abandon();
    // A look at the port: the bytes it still holds (0 when it cannot tell), and whether more
    // of the job waits beyond the controller. Ends the job once all of it has left.
    void sample(std::uint64_t port_waiting, bool more_to_come, TimePoint now);

    // Bytes taken by the port are not yet all on their way: the machine is still receiving.
    bool line_busy() const { return gone_ < handed_; }
    bool running() const { return running_; }
    JobFigures figures() const;

private:
    // Moves what has left forward to `now`, bounded by what the port says it has let go.
    void advance(std::uint64_t port_waiting, TimePoint now);

    const double line_rate_;
    bool running_ = false;
    bool total_final_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t handed_ = 0;
    // Bytes that have left, in the same units as `handed_`; fractional while the line's speed
    // bounds it.
    double gone_ = 0;
    std::uint64_t waiting_ = 0;
    std::optional<TimePoint> last_look_;
    // (time, bytes gone) of the last few seconds: the measured rate.
    std::deque<std::pair<TimePoint, double>> history_;
};

} // namespace vantrel::link
