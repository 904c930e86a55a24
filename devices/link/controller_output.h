#pragma once
// What a device's controller tells the world: `pipe;` signals, lines on its channels, and the
// failure line of a job it gave up. A controller without a device (a test's) says nothing,
// but a failure line still reaches standard error.
#include "kernel/base/value.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {
class Device;
}

namespace vantrel::link {

// `owner` may be null.
void signal_on(Device* owner, const std::string& code, std::vector<Value> values);
void line_on(Device* owner, std::string_view channel, std::string_view text);

// The sender's state, announced as "pipe;thread". `replace_thread_state` changes it only from
// `seen`, so a pause or a stop set by another thread in between is never overwritten.
void set_thread_state(Device* owner, std::atomic<int>& state, int next);
void replace_thread_state(Device* owner, std::atomic<int>& state, int seen, int next);

// The channels every controller writes: "usb" (keeping 20 lines), "send", "recv", "pipe".
void open_controller_channels(Device& owner);

// "Job failed: <reason>; <pending> bytes were not sent." on standard error and the root's
// console, ending ", nor the rest of the job." instead when the rest was never counted. The
// run's exit status becomes 1: a job that never reached its machine must not look like
// success to a batch caller. `owner` may be null.
void report_job_failure(Device* owner, std::string_view reason, std::size_t pending,
                        bool rest_uncounted = false);

} // namespace vantrel::link
