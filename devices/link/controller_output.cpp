/*
 * Carries a controller's reports to its device. Each helper does nothing when the owner is null,
 * except that a job failure is still printed to standard error.
 */
#include "devices/link/controller_output.h"

#include "kernel/base/output.h"
#include "kernel/device.h"
#include "kernel/kernel.h"

#include <fmt/format.h>
#include <utility>

namespace vantrel::link {

void signal_on(Device* owner, const std::string& code, std::vector<Value> values) {
    if (owner)
        owner->signal(code, std::move(values));
}

void set_thread_state(Device* owner, std::atomic<int>& state, int next) {
    // The state is stored before the signal, so a listener reading the state when the signal
    // arrives already sees `next`.
    state = next;
    signal_on(owner, "pipe;thread", {Value(next)});
}

void replace_thread_state(Device* owner, std::atomic<int>& state, int seen, int next) {
    // `seen` is a by-value copy, so the current value written back on failure is lost. When
    // another thread changed the state first, nothing is stored and no signal goes out.
    if (state.compare_exchange_strong(seen, next))
        signal_on(owner, "pipe;thread", {Value(next)});
}

void line_on(Device* owner, std::string_view channel, std::string_view text) {
    if (owner)
        owner->channel(channel)(text);
}

void open_controller_channels(Device& owner) {
    // Only "usb" is given a line count (20 kept); the other channels are opened with the default.
    owner.channel_open("usb", 20);
    owner.channel_open("send");
    owner.channel_open("recv");
    owner.channel_open("pipe");
}

void report_job_failure(Device* owner, std::string_view reason, std::size_t pending,
                        bool rest_uncounted) {
    // Built once, so standard error and the console carry the same text.
    const std::string line =
        rest_uncounted
            ? fmt::format("Job failed: {}; {} bytes were not sent, nor the rest of the job.",
                          reason, pending)
            : fmt::format("Job failed: {}; {} bytes were not sent.", reason, pending);
    print_error_line(line);
    // Without an owner the failure is only printed: no run is marked failed.
    if (!owner)
        return;
    mark_run_failed(*owner);
    owner->device_root().channel("console")(line);
}

} // namespace vantrel::link
