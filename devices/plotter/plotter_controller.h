#pragma once
// The cutting plotter's controller: the device's instance "pipe". The interpreter and the
// console write bytes into it; its sender thread "_thread_data_send" cuts them into chunks of
// at most 30 bytes (see chunker.h) and writes them through the serial adapter, one status
// poll after each. Progress is reported on `pipe;` signals, the channels "pipe", "send",
// "recv" and "usb", and six controls; how far the job has got on the line is `pipe;progress`
// (link::progress_values), at least four times a second while the job runs.
//
// Threads: writers (scheduler thread, console, GUI controls) touch the send queue, which has
// locks of its own; the sender alone writes to the port. Every
// wait of the sender goes through wait_for(), which stop() cuts short.
#include "devices/link/board_codes.h"
#include "devices/link/line_progress.h"
#include "devices/link/queued_controller.h"
#include "devices/link/serial_link_driver.h"
#include "kernel/attributes.h"
#include "kernel/module.h"
#include "kernel/thread_registry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel::plotter {

// Six status bytes (the mock poll) or the adapter's last connection-state code.
using ControllerStatus = std::variant<int, std::array<std::uint8_t, 6>>;

// A readable form of raw bytes for the log channels: printable ASCII as it is, a backslash
// doubled, everything else as \xNN.
std::string printable_bytes(std::string_view bytes);

// What a controller is built with; tests hand in a fake backend and a sleep hook.
struct ControllerOptions {
    // The system's backend when null; must outlive the controller.
    link::SerialBackend* backend = nullptr;
    // Refusals, or connection errors, in a row before the sender gives up.
    int max_attempts = 5;
    // Replaces every wait of the sender (it is given the seconds asked for); must not block.
    std::function<void(double)> sleep_hook;
    // The most bytes per second the line carries (9600 baud, ten bits a byte); 0 for none.
    double line_rate = link::LineSettings{}.baud_rate / 10.0;
};

class PlotterController : public Module, public link::QueuedController, public Stoppable {
public:
    using Pipe::realtime_write;
    using Pipe::write;

    // Lost: the port failed, or was opened anew, after bytes of the job went out through it.
    // Stalled: the port took no data for the whole write timeout.
    enum class PassResult { Processed, Empty, Refused, ConnectionError, Stalled, Lost };

    PlotterController(Device& opener, const OpenArgs& args);
    explicit PlotterController(ControllerOptions options = {});
    ~PlotterController() override;

    std::string repr() const override { return "LhystudioController()"; }

    // --- Pipe ---
    // Throws link::ConnectionRefused when the port cannot be opened; the "usb" channel says
    // why.
    void open() override;
    void close() override;
    void write(std::span<const std::uint8_t> bytes) override;
    void realtime_write(std::span<const std::uint8_t> bytes) override;

    // --- Module ---
    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;

    // --- sender control ---
    void start() override;
    // A pause before anything was written holds the sender from its first turn.
    void pause() override;
    void abort();
    // Makes a terminated sender ready for the next job: STATE_INITIALIZE.
    void reset() override;
    // Queues the quit sequence behind what is pending and waits for the sender to send all of
    // it, for as long as the port takes data: a plotter may hold the line for many seconds
    // while it cuts. A sender that is held (paused, busy, waiting), or whose port cannot be
    // opened, is cancelled at once; one whose port has taken nothing for `write_timeout` gives
    // up by itself. Unsent bytes are reported as a failed job.
    void stop() override;
    void quit();
    void update_status();
    void update_usb_state(int code);

    // One sender pass; public so the framing can be driven without the thread.
    PassResult process_queue();

    ControllerStatus status() const;
    // How far the job on the line has got.
    link::JobFigures progress() const;
    // How many jobs this controller has given up on: the port could not be reached or kept
    // failing, so their bytes were dropped. Interpreters watch it to end their job. Each also
    // makes the program's exit status 1.
    std::uint64_t failures() const { return failures_.load(); }
    int refusals_in_row() const { return refuse_counts_.load(); }
    int connection_errors() const { return connection_errors_.load(); }
    // The port the interpreter hands over when a job starts; used from the next opening.
    void use_port(std::string port);
    // The port text the adapter is made for next: the one handed over, else the stored `com`.
    std::string port_text() const;
    // Ends a wait for the plotter to finish (the "Wait Abort" control).
    void abort_wait();
    // Asked when a job fails: whether more of it waits beyond the controller (a plot not yet
    // written, spooled jobs). Must be safe from the sender thread. When it says yes, the
    // failure line waits for complete_failure() with the count of the rest, which the
    // interpreter makes by running the rest of the job without sending it.
    void set_rest_of_job(std::function<bool()> rest);
    void complete_failure(std::size_t rest_bytes);

private:
    void set_state_silently(int new_state) { state = new_state; }
    // The sender thread's own steps: before its first turn, and one turn.
    void begin_sending();
    link::Turn turn();
    // The adapter, created when absent or made for another port; refused gives null.
    std::shared_ptr<link::SerialLinkDriver> ensure_driver();
    std::shared_ptr<link::SerialLinkDriver> driver() const;
    bool poll_ok();
    PassResult wait_until_accepts();
    PassResult wait_finished();
    void pause_busy();
    void resume_busy();
    // The sender gives up: drop what is pending, report, and count the failure.
    void give_up(int attempts, std::string_view reason);
    // What a stalled port may still take: write_timeout less the time the current chunk has
    // waited, across every retry.
    std::chrono::milliseconds stall_budget() const;
    std::chrono::milliseconds write_timeout() const;
    // At the end of the job, waits until the port's output queue is empty.
    void drain_port();
    // Bytes of the job went out through an opening of the port that has failed or been
    // replaced since: what sat in the system's buffers is gone, so the rest must not follow.
    bool job_port_lost(link::SerialLinkDriver* drv) const;
    // The job's bytes that went out have all left the controller: nothing is queued and the
    // interpreter holds no more of the job.
    bool job_handed_over();
    // What the system held for a port that failed: sent by us, never by the line.
    std::size_t lost_by_port();
    void report_failure(std::string_view reason, std::size_t pending);
    void publish_failure(std::string_view reason, std::size_t pending, bool rest_uncounted);
    // A failure still waiting for its count when the controller ends is shown without it.
    void publish_held_failure();
    void hold_failure_for_rest(std::string_view reason);
    bool drop_into_held_failure(std::size_t bytes);
    // Queues bytes for the sender; `job_bytes` counts them towards the job's progress.
    void queue_write(std::string_view text, bool job_bytes);
    // The job's progress after a look at the port, announced as `pipe;progress` when the job
    // starts or ends, and while it runs a fifth of a second after the last.
    void look_at_line();
    // The job ends without the rest of its bytes (the sender gave up or ended).
    void end_progress();

    link::SerialBackend& backend_;
    const int max_attempts_;
    std::atomic<int> refuse_counts_{0};
    std::atomic<int> connection_errors_{0};
    std::atomic<bool> abort_waiting_{false};
    // When the chunk being sent was first tried; none between chunks. Sender thread only.
    std::optional<std::chrono::steady_clock::time_point> stalled_since_;
    // The adapter and its opening (link::SerialLink::openings) that took bytes of the job now
    // going out; none between jobs. A port handed over for another job is not this one.
    // Sender thread only.
    struct JobOpening {
        const link::SerialLinkDriver* driver = nullptr;
        std::uint64_t opening = 0;
    };
    std::optional<JobOpening> job_opening_;
    std::mutex rest_mutex_;
    std::function<bool()> rest_of_job_;
    struct HeldFailure {
        std::string reason;
        std::size_t pending = 0;
    };
    std::optional<HeldFailure> held_failure_;
    mutable std::mutex port_mutex_;
    std::optional<std::string> port_;

    std::atomic<bool> is_shutdown_{false};
    std::atomic<bool> quit_queued_{false}; // stop() has queued the quit sequence

    std::atomic<bool> pre_ok_{false};
    std::atomic<std::uint64_t> failures_{0};
    int errors_in_row_ = 0; // sender thread only
    int wait_pass_ = 0;

    mutable std::mutex status_mutex_;
    ControllerStatus status_{std::array<std::uint8_t, 6>{}};
    std::atomic<int> usb_state_{-1};

    // The adapter is made by the sender and by the GUI's controls; users hold a copy, so a
    // port change never destroys an adapter in the middle of a write.
    mutable std::mutex driver_mutex_;
    std::shared_ptr<link::SerialLinkDriver> driver_;

    mutable std::mutex progress_mutex_;
    link::LineProgress progress_;
    std::optional<std::chrono::steady_clock::time_point> progress_said_; // sender thread only
    bool progress_running_said_ = false;                                 // sender thread only

    Setting<std::int64_t> packet_count_;
    Setting<std::int64_t> rejected_count_;
    Setting<std::int64_t> usb_index_;
    Setting<bool> mock_;
    Setting<double> write_timeout_;
};

} // namespace vantrel::plotter
