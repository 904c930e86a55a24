/*
 * Lazy coroutine filters over PlotPoint streams, each pulling an input event only when asked for
 * an output: singles expands moves into unit steps, groups collapses equal steps back into runs,
 * shift delays flags through a four-bit history with the 0101 and 1010 patterns rewritten, and off
 * and on overwrite every flag.
 */
#include "planning/point_filters.h"

#include "kernel/base/rounding.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::planning {

namespace {
// Zero for no motion, so an axis that does not move gets no step.
double sign_of(double v) {
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}
} // namespace

Generator<PlotPoint> singles(Generator<PlotPoint> stream) {
    auto first = stream.next();
    if (!first)
        co_return;
    co_yield *first;
    double x = first->x;
    double y = first->y;
    while (auto event = stream.next()) {
        const double dx = event->x - x;
        const double dy = event->y - y;
        if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))
            throw StepError(
                fmt::format("Must be uniformly diagonal or orthogonal: ({}, {}) is not.",
                            trunc_int(dx), trunc_int(dy)));
        const double sx = sign_of(dx);
        const double sy = sign_of(dy);
        // From (0, 0) to (3, 0) this gives (1, 0), (2, 0) and (3, 0), all with the event's flag; a
        // repeated point gives no steps and vanishes.
        const std::int64_t steps = trunc_int(std::max(std::abs(dx), std::abs(dy)));
        for (std::int64_t i = 1; i <= steps; ++i) {
            const double k = static_cast<double>(i);
            co_yield PlotPoint{x + sx * k, y + sy * k, event->flag};
        }
        x = event->x;
        y = event->y;
    }
}

Generator<PlotPoint> groups(double start_x, double start_y, Generator<PlotPoint> stream) {
    PlotPoint last{start_x, start_y, flag_travel};
    double step_x = 0.0;
    double step_y = 0.0;
    while (auto event = stream.next()) {
        // Exact comparison: a point extends the run only if it repeats the last step and flag; a
        // zero step counts as a step of its own.
        if (event->x == last.x + step_x && event->y == last.y + step_y &&
            event->flag == last.flag) {
            last = *event;
            continue;
        }
        // The previous run's end is yielded and the new step is measured from it.
        co_yield last;
        step_x = event->x - last.x;
        step_y = event->y - last.y;
        last = *event;
    }
    co_yield last;
}

Generator<PlotPoint> shift(Generator<PlotPoint> stream) {
    // Four slots, oldest first; a slot is empty until four events have arrived, and the tail
    // shifts the history once per slot, empty or not, so that a stream of fewer than four
    // events keeps its flags.
    std::array<PlotPoint, 4> held{};
    std::size_t count = 0;
    unsigned history = 0;
    while (auto event = stream.next()) {
        // The newest flag enters bit 0 and only bit 0 of a flag counts, so 2 reads as 0 and 3 as
        // 1; bit 3, the oldest, is the flag held[0] leaves with.
        history = ((history << 1) | (static_cast<unsigned>(event->flag) & 1u)) & 0xFu;
        if (history == 0b0101)
            history = 0b0011;
        else if (history == 0b1010)
            history = 0b1100;
        if (count == held.size()) {
            held[0] = held[1];
            held[1] = held[2];
            held[2] = held[3];
            held[3] = *event;
        } else {
            held[count++] = *event;
        }
        if (count == held.size())
            co_yield PlotPoint{held[0].x, held[0].y, static_cast<int>((history >> 3) & 1u)};
    }
    // Slots 1..3 of the ring; with fewer than four events the first slots are empty.
    const std::size_t empty_slots = count == held.size() ? 0 : held.size() - count;
    // For two events the first slot is skipped with one shift, and the next two shifts bring each
    // held flag to bit 3 in turn, so flags 1, 0 come out unchanged.
    for (std::size_t slot = 1; slot < held.size(); ++slot) {
        history = (history << 1) & 0xFu;
        if (slot < empty_slots)
            continue;
        const std::size_t index = count == held.size() ? slot : slot - empty_slots;
        co_yield PlotPoint{held[index].x, held[index].y, static_cast<int>((history >> 3) & 1u)};
    }
}

// Positions pass unchanged; a flag of 2 is overwritten like any other.
Generator<PlotPoint> off(Generator<PlotPoint> stream) {
    while (auto event = stream.next())
        co_yield PlotPoint{event->x, event->y, flag_travel};
}

Generator<PlotPoint> on(Generator<PlotPoint> stream) {
    while (auto event = stream.next())
        co_yield PlotPoint{event->x, event->y, flag_cut};
}

} // namespace vantrel::planning
