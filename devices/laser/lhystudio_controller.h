#pragma once
// The LHYMICRO-GL board's controller, the device's instance "pipe". Bytes written into it are
// cut into 30-byte packets by the shared chunker and send queue (devices/link/); only whole
// packets go out, each as a 32-byte frame (0x00, the packet, its CRC) through a CH341 driver,
// and after each the board's status byte is polled: OK takes the next packet, BUSY polls
// again, a rejected packet is sent again. In mock mode no driver is used and the board is
// simulated, rejecting about one packet in 501.
//
// Threads: writers touch only the send queue; the sender thread alone sends. The driver is
// used under one lock by the sender and by the GUI's Connect_USB / Disconnect_USB. Every wait
// of the sender is a condition-variable wait that stop() ends at once, or a test's sleep hook.
#include "devices/laser/ch341_driver.h"
#include "devices/link/board_codes.h"
#include "devices/link/queued_controller.h"
#include "kernel/attributes.h"
#include "kernel/module.h"
#include "kernel/thread_registry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace vantrel::laser {

using link::get_code_string_from_code;

struct LhystudioOptions {
    // The system's libusb when null; must outlive the controller.
    UsbBackend* backend = nullptr;
    // The chip vendor's library; the platform's (none here) when empty.
    VendorLoader vendor;
    // Refusals, or connection errors, in a row before the job is given up.
    int max_attempts = 5;
    // A packet the board keeps rejecting is given up after this many tries.
    int max_rejections = 20;
    // Replaces every wait of the sender (given the seconds asked for); must not block.
    std::function<void(double)> sleep_hook;
    // Mock mode's rejections; random when none.
    std::optional<std::uint32_t> seed;
};

class LhystudioController : public Module, public link::QueuedController, public Stoppable {
public:
    static constexpr const char* registry_name = "LaserLhystudioController";
    using Pipe::realtime_write;
    using Pipe::write;

    enum class PassResult { Processed, Empty, Rejected, Refused, ConnectionError };

    LhystudioController(Device& opener, const OpenArgs& args);
    explicit LhystudioController(LhystudioOptions options = {});
    ~LhystudioController() override;

    std::string repr() const override { return "LhystudioController()"; }

    // --- Pipe ---
    // Opens the driver (detecting one when there is none); throws ConnectionRefused.
    void open() override;
    void close() override;
    void write(std::span<const std::uint8_t> bytes) override;
    void realtime_write(std::span<const std::uint8_t> bytes) override;

    // --- Module ---
    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;

    // --- sender ---
    void start() override;
    // The board's busy hold ends here too.
    void resume() override;
    // Drops what is queued and buffered; "pipe;buffer" 0.
    void abort_queue();
    // The board has no separate reset: dropping its queue is its reset.
    void reset() override { abort_queue(); }
    // Queues the quit sequence behind what is pending and waits for the sender to send it; a
    // sender that is held or cannot reach the board is cancelled.
    void stop() override;
    void update_status();
    void update_usb_state(const StateReport& report);
    // One sender pass; public so the framing can be driven without the thread.
    PassResult process_queue();

    // Jobs given up (board unreachable, transfers failing, packets rejected for good).
    std::uint64_t failures() const { return failures_.load(); }
    std::int64_t packet_count() const { return packet_count_.get(); }
    std::int64_t rejected_count() const { return rejected_count_.get(); }
    StatusBytes status() const;
    int usb_state() const { return usb_state_.load(); }
    bool is_mock() const { return mock_.get(); }

private:
    // The sender thread's own steps: before its first turn, and one turn.
    void begin_sending();
    link::Turn turn();
    // The driver's status byte, or 0 when the read failed.
    int poll();
    bool ensure_driver();
    UsbFilters filters() const;
    PassResult wait_until_accepts();
    void wait_finished();
    void give_up(int attempts, const std::string& reason);
    // The failure line on standard error and the console; the run's exit status becomes 1.
    void report_failure(const std::string& reason, std::size_t pending);
    std::string where() const;

    UsbBackend& backend_;
    VendorLoader vendor_;
    const int max_attempts_;
    const int max_rejections_;
    std::mt19937 random_;

    std::atomic<bool> is_shutdown_{false};
    std::atomic<bool> pre_ok_{false};
    std::atomic<std::uint64_t> failures_{0};
    std::atomic<int> usb_state_{-1};
    int errors_in_row_ = 0; // sender thread only
    int rejections_in_row_ = 0;
    int refusals_in_row_ = 0;
    std::atomic<int> refusals_{0};
    bool wait_pending_ = false;
    // Sender thread only: the last transfer failure, for the give-up line.
    std::string last_error_;
    // The transfer failure that lost the board, until a packet goes out again.
    std::string lost_;

    mutable std::mutex status_mutex_;
    StatusBytes status_{};

    mutable std::mutex driver_mutex_;
    std::unique_ptr<CH341Driver> driver_;

    Setting<std::int64_t> packet_count_, rejected_count_;
    Setting<std::int64_t> usb_index_, usb_bus_, usb_address_, usb_serial_, usb_version_;
    Setting<bool> mock_;
};

} // namespace vantrel::laser
