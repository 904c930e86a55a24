#pragma once
// What a window or a console line asks of a device's controller, whatever board it drives: the
// sender's state, start, pause, resume and reset, and the bytes still waiting. A controller is
// its interpreter's pipe, so it is found through the device's interpreter; a device whose pipe
// offers none of this has no controller, and says so rather than doing nothing.
#include "devices/link/driver_settings.h"
#include "kernel/pipe.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {
class Device;
}

namespace vantrel::link {

class Controller : public Pipe {
public:
    // The sender's state, one of the kernel's STATE_ constants.
    virtual int controller_state() const = 0;
    // Starts the sender unless it runs.
    virtual void start() = 0;
    // Holds the sender: only realtime bytes go out until resume().
    virtual void pause() = 0;
    virtual void resume() = 0;
    // The window's "Manual Reset": each board's own way of making a stuck sender usable.
    virtual void reset() = 0;
    // Bytes in the realtime buffer, the buffer and the queue: the `pipe;buffer` figure.
    virtual std::size_t pending_bytes() const = 0;
};

// An interpreter that can group a raster's pulses; the adjustments window flips the flag.
class PulseGrouping {
public:
    virtual ~PulseGrouping() = default;
    virtual std::atomic<bool>& pulse_grouping() = 0;
};

// The device interpreter's pipe when it is a controller; null otherwise.
std::shared_ptr<Controller> controller_of(const Device& device);
// The interpreter's pulse-grouping flag; null when its interpreter groups no pulses. The
// interpreter lives as long as its device.
std::atomic<bool>* pulse_grouping_of(const Device& device);

// What a window or a console line answers for a device that has no controller.
inline constexpr const char* no_controller_text = "Device has no controller to steer.";

} // namespace vantrel::link
