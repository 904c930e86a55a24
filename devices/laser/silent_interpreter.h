#pragma once
// An interpreter for a board that is not driven yet: it keeps the speed, power and step it is
// given, declares the axis and homing settings every laser device has, and writes nothing.
// The device types built as groundwork (Moshiboard, Ruida) derive theirs from it.
#include "kernel/interpreter.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vantrel::laser {

class SilentInterpreter : public Interpreter {
public:
    // Relative moves, laser off, full power, at `speed` mm/s.
    SilentInterpreter(Device& opener, const OpenArgs& args, double speed);
    void initialize(Channel& channel) override;

    void set_speed(double value) override { speed = value; }
    void set_power(double value = 1000.0) override { power = value; }
    void set_step(std::optional<std::int64_t> value) override { step = value.value_or(0); }
    void laser_on() override {}
    void laser_off() override {}
    void home(std::span<const Value>) override {}
    void lock_rail() override {}
    void unlock_rail() override {}
    // Nothing moves: a move leaves the position where it is.
    void move(double, double) override {}

    std::int64_t step = 2;
};

} // namespace vantrel::laser
