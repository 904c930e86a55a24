#include "devices/plotter/plotter_controller.h"

#include "devices/link/connection_states.h"
#include "devices/link/controller_output.h"
#include "devices/link/usb_backend.h"
#include "devices/plotter/plotter_settings.h"
#include "kernel/base/output.h"
#include "kernel/device.h"
#include "kernel/kernel.h"
#include "kernel/state.h"

#include <chrono>
#include <fmt/format.h>
#include <random>

namespace vantrel::plotter {
namespace {

// Queued by stop() behind the job; ends the sender and never reaches the wire.
constexpr std::string_view quit_sequence("\x18\n", 2);

Value status_value(const ControllerStatus& status) {
    if (const int* code = std::get_if<int>(&status))
        return Value(*code);
    const auto& bytes = std::get<std::array<std::uint8_t, 6>>(status);
    return Value(Bytes(bytes.begin(), bytes.end()));
}

std::string status_text(const ControllerStatus& status) {
    if (const int* code = std::get_if<int>(&status))
        return std::to_string(*code);
    const auto& bytes = std::get<std::array<std::uint8_t, 6>>(status);
    return fmt::format("{}", fmt::join(bytes, ", "));
}

} // namespace

std::string printable_bytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            text += "\\\\";
        else if (u >= 0x20 && u < 0x7f)
            text.push_back(c);
        else
            text += fmt::format("\\x{:02x}", u);
    }
    return text;
}

PlotterController::PlotterController(Device&, const OpenArgs&)
    : PlotterController(ControllerOptions{}) {}

PlotterController::PlotterController(ControllerOptions options)
    : Module("pipe")
    , link::QueuedController(
          state, link::Padding::None, [this] { return device(); }, std::move(options.sleep_hook))
    , backend_(options.backend ? *options.backend : link::system_serial_backend())
    , max_attempts_(options.max_attempts)
    , progress_(options.line_rate)
    , packet_count_(nullptr, settings::packet_count.fallback)
    , rejected_count_(nullptr, settings::rejected_count.fallback)
    , usb_index_(nullptr, settings::usb_index.fallback)
    , mock_(nullptr, settings::mock.fallback)
    , write_timeout_(nullptr, settings::write_timeout.fallback) {
    state = STATE_UNKNOWN;
}

PlotterController::~PlotterController() = default;

// --- Pipe ---

void PlotterController::open() {
    channel_line("pipe", "open()");
    if (!ensure_driver())
        throw link::ConnectionRefused(
            fmt::format("the port '{}' could not be opened", port_text()));
}

void PlotterController::close() {
    channel_line("pipe", "close()");
    if (auto drv = driver())
        drv->close();
}

void PlotterController::write(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    queue_write(text, true);
}

void PlotterController::queue_write(std::string_view text, bool job_bytes) {
    channel_line("pipe", fmt::format("write({})", printable_bytes(text)));
    if (drop_into_held_failure(text.size()))
        return;
    if (job_bytes) {
        std::lock_guard lock(progress_mutex_);
        progress_.queued(text.size(), std::chrono::steady_clock::now());
    }
    queue_.append(text);
    start();
    wake();
    signal_buffer();
}

void PlotterController::realtime_write(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    channel_line("pipe", fmt::format("realtime_write({})", printable_bytes(text)));
    {
        std::lock_guard lock(progress_mutex_);
        progress_.queued(text.size(), std::chrono::steady_clock::now());
    }
    queue_.preempt(text);
    start();
    wake();
    signal_buffer();
}

// --- Module ---

void PlotterController::initialize(Channel&) {
    Device& owner = *device();
    packet_count_ = settings::packet_count.on(owner);
    rejected_count_ = settings::rejected_count.on(owner);
    usb_index_ = settings::usb_index.on(owner);
    mock_ = settings::mock.on(owner);
    // A plotter that holds the line, or a cable without handshake lines, must not block a
    // write for good: past this many seconds the write counts as a connection error.
    write_timeout_ = settings::write_timeout.on(owner);

    std::weak_ptr<Module> weak = weak_from_this();
    auto control = [weak](void (PlotterController::*fn)()) {
        return [weak, fn](std::span<const Value>) {
            if (auto self = std::dynamic_pointer_cast<PlotterController>(weak.lock()))
                ((*self).*fn)();
        };
    };
    owner.control_instance_add("Connect_USB", control(&PlotterController::open));
    owner.control_instance_add("Disconnect_USB", control(&PlotterController::close));
    owner.control_instance_add("Status Update", control(&PlotterController::update_status));
    link::open_controller_channels(owner);
    reset();
    owner.control_instance_add("Wait Abort", [weak](std::span<const Value>) {
        if (auto self = std::dynamic_pointer_cast<PlotterController>(weak.lock()))
            self->abort_wait();
    });
    owner.control_instance_add("Pause", [weak](std::span<const Value>) {
        if (auto self = std::dynamic_pointer_cast<PlotterController>(weak.lock())) {
            self->set_state(STATE_PAUSE);
            self->start();
        }
    });
    owner.control_instance_add("Resume", [weak](std::span<const Value>) {
        if (auto self = std::dynamic_pointer_cast<PlotterController>(weak.lock())) {
            self->set_state(STATE_ACTIVE);
            self->start();
            self->wake();
        }
    });
}

void PlotterController::finalize(Channel&) {
    publish_held_failure();
    sender_.cancel();
}

// --- sender control ---

void PlotterController::start() {
    start_sender(weak_from_this().lock(), {[this] { begin_sending(); }, [this] { return turn(); },
                                           [this] {
                                               end_progress();
                                               is_shutdown_ = false;
                                               quit_queued_ = false;
                                               pre_ok_ = false;
                                           }});
}

void PlotterController::pause() {
    if (state.load() == STATE_INITIALIZE)
        start();
    QueuedController::pause();
}

void PlotterController::pause_busy() {
    if (state.load() != STATE_PAUSE)
        pause();
    if (state.load() == STATE_PAUSE)
        set_state(STATE_BUSY);
}

void PlotterController::resume_busy() {
    if (state.load() == STATE_BUSY) {
        set_state(STATE_PAUSE);
        resume();
    }
}

void PlotterController::abort() {
    const std::size_t dropped = queue_.abort();
    {
        std::lock_guard lock(progress_mutex_);
        progress_.dropped(dropped);
    }
    signal("pipe;buffer", {Value(0)});
    set_state(STATE_TERMINATE);
    wake();
}

void PlotterController::reset() {
    set_state(STATE_INITIALIZE);
    signal("pipe;thread", {Value(state.load())});
}

void PlotterController::quit() {
    if (is_sender_running()) {
        quit_queued_ = true;
        queue_write(quit_sequence, false);
    }
}

void PlotterController::stop() {
    // The quit sequence waits behind every pending byte, and the sender is given the time to
    // send them all while the port takes data, however slowly. A sender that is held, or that
    // has no open port for 1.5 s, is cancelled instead of waited for. The sender's own stall
    // budget ends a port that takes nothing; the last bound only guards against a sender that
    // stopped counting.
    const auto stalled_for_good = write_timeout() + std::chrono::seconds(5);
    const auto cancel_now = [this, stalled_for_good](std::chrono::steady_clock::duration quiet) {
        const int s = state.load();
        auto drv = driver();
        const bool port_open = drv && drv->serial().is_open();
        return sender_.holds() || s == STATE_WAIT ||
               (!port_open && quiet > std::chrono::milliseconds(1500)) || quiet > stalled_for_good;
    };
    const auto dropped = sender_.stop([this] { quit(); }, cancel_now, queue_, quit_sequence.size());
    if (!dropped)
        return;
    if (const std::size_t lost = *dropped + lost_by_port(); lost > 0)
        report_failure(fmt::format("the plotter on port \"{}\" took no more data", port_text()),
                       lost);
    // No interpreter runs after this to count what is left of a failed job.
    publish_held_failure();
}

void PlotterController::set_rest_of_job(std::function<bool()> rest) {
    std::lock_guard lock(rest_mutex_);
    rest_of_job_ = std::move(rest);
}

std::chrono::milliseconds PlotterController::write_timeout() const {
    // A value set past the device's check (a handle, a test) still gives a sane duration.
    return duration_of(settings::write_timeout, write_timeout_.get());
}

std::chrono::milliseconds PlotterController::stall_budget() const {
    const auto limit = write_timeout();
    if (!stalled_since_)
        return limit;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - *stalled_since_);
    return limit - waited;
}

void PlotterController::drain_port() {
    auto drv = driver();
    if (!drv)
        return;
    const std::size_t queued = drv->serial().drain(write_timeout());
    // A port that went away while it drained took its buffers with it, whatever it could
    // still count of them: the job did not arrive whole.
    if (drv->serial().failed())
        report_failure(fmt::format("the plotter on port \"{}\" went away before the job had "
                                   "left the port",
                                   port_text()),
                       queued);
    else if (queued > 0)
        report_failure(fmt::format("the plotter on port \"{}\" took no more data", port_text()),
                       queued);
    job_opening_.reset();
}

bool PlotterController::job_port_lost(link::SerialLinkDriver* drv) const {
    if (!job_opening_ || !drv || drv != job_opening_->driver)
        return false;
    return drv->serial().failed() || drv->serial().openings() != job_opening_->opening;
}

bool PlotterController::job_handed_over() {
    if (queue_.length() > 0)
        return false;
    std::lock_guard lock(rest_mutex_);
    return !(rest_of_job_ && rest_of_job_());
}

std::size_t PlotterController::lost_by_port() {
    auto drv = driver();
    return drv ? drv->serial().take_lost() : 0;
}

void PlotterController::abort_wait() {
    abort_waiting_ = true;
    wake();
}

// --- the sender ---

void PlotterController::begin_sending() {
    pre_ok_ = false;
    stalled_since_.reset();
    errors_in_row_ = 0;
}

link::Turn PlotterController::turn() {
    const PassResult result = process_queue();
    if (cancelled())
        return link::Turn::Done;
    look_at_line();
    switch (result) {
    case PassResult::Processed:
    case PassResult::Empty:
        refuse_counts_ = 0;
        if (result == PassResult::Processed)
            errors_in_row_ = 0;
        // Between jobs a port may go and come back: only bytes of a job still going out tie
        // the job to the opening that took them.
        if (result == PassResult::Empty && job_handed_over())
            job_opening_.reset();
        if (is_shutdown_) {
            drain_port();
            return link::Turn::Done;
        }
        if (result == PassResult::Processed)
            return link::Turn::Sent;
        {
            std::lock_guard lock(progress_mutex_);
            if (progress_.line_busy())
                return link::Turn::Busy;
        }
        return link::Turn::Idle;
    case PassResult::Refused:
        refuse_counts_.fetch_add(1);
        pre_ok_ = false;
        wait_for(3.0, false);
        if (refuse_counts_.load() >= max_attempts_ && !cancelled()) {
            give_up(refuse_counts_.load(),
                    fmt::format("the plotter port \"{}\" could not be opened", port_text()));
            return link::Turn::Done;
        }
        return link::Turn::Again;
    case PassResult::Lost:
        give_up(1, fmt::format("the plotter on port \"{}\" went away during the job", port_text()));
        return link::Turn::Done;
    case PassResult::Stalled:
    case PassResult::ConnectionError: {
        connection_errors_.fetch_add(1);
        ++errors_in_row_;
        pre_ok_ = false;
        // Once the job's bytes went through this opening, what the system held for the line
        // is lost with it: sending the rest after a new opening would hand the plotter, or
        // whatever now answers at that port, a job with a hole in it.
        const bool lost = job_opening_.has_value();
        if (!lost)
            wait_for(0.5, false);
        close();
        // A write that keeps failing is not sent: after as many tries as an opening gets,
        // or once the port has taken nothing for write_timeout in all, the job fails
        // rather than being counted as sent.
        const bool stalled = result == PassResult::Stalled || stall_budget().count() <= 0;
        if (stalled && !cancelled()) {
            give_up(errors_in_row_, fmt::format("the plotter on port \"{}\" took no data for {} s",
                                                port_text(), write_timeout().count() / 1000.0));
            return link::Turn::Done;
        }
        if (lost && !cancelled()) {
            give_up(errors_in_row_, fmt::format("the plotter on port \"{}\" went away during "
                                                "the job",
                                                port_text()));
            return link::Turn::Done;
        }
        if (errors_in_row_ >= max_attempts_ && !cancelled()) {
            give_up(errors_in_row_,
                    fmt::format("writing to the plotter port \"{}\" kept failing", port_text()));
            return link::Turn::Done;
        }
        return link::Turn::Again;
    }
    }
    return link::Turn::Again;
}

PlotterController::PassResult PlotterController::process_queue() {
    if (queue_.stage())
        signal_buffer();
    const auto next = queue_.next_chunk();
    if (!next)
        return PassResult::Empty;
    const link::ChunkPlan& plan = next->plan;
    const link::ChunkId& id = next->id;
    // A chunk held back by a pause comes round again; its marker has already taken effect and
    // is not acted on twice (a "!" would otherwise hold the queue again after every resume).
    if (plan.command_line && queue_.first_sighting(id)) {
        switch (plan.marker) {
        case link::ChunkMarker::ResumeBusy:
            resume_busy();
            break;
        case link::ChunkMarker::PauseBusy:
            pause_busy();
            break;
        case link::ChunkMarker::Quit:
            set_state_silently(STATE_TERMINATE);
            is_shutdown_ = true;
            break;
        default:
            break;
        }
    }
    if (!id.realtime && sender_.holds())
        return PassResult::Empty;

    channel_line("pipe", "open()");
    // Checked before the opening, which would quietly open a failed port anew, and after it.
    if (job_port_lost(driver().get()))
        return PassResult::Lost;
    auto drv = ensure_driver();
    if (!drv)
        return PassResult::Refused;
    if (job_port_lost(drv.get()))
        return PassResult::Lost;
    if (!pre_ok_ && wait_until_accepts() == PassResult::ConnectionError)
        return PassResult::ConnectionError;

    if (!stalled_since_)
        stalled_since_ = std::chrono::steady_clock::now();
    const auto budget = stall_budget();
    if (budget.count() <= 0)
        return PassResult::Stalled;
    drv->set_write_timeout(budget);
    // The port's own verdict on a failed write: the clock read again afterwards can come out
    // a hair short of the budget the write was given, and blame a stall on a lost line.
    if (!drv->write(plan.wire))
        return drv->serial().timed_out() ? PassResult::Stalled : PassResult::ConnectionError;
    stalled_since_.reset();
    if (!id.realtime && !plan.wire.empty())
        job_opening_ = JobOpening{drv.get(), drv->serial().openings()};
    Bytes bytes(plan.wire.begin(), plan.wire.end());
    std::vector<Value> values;
    values.reserve(bytes.size());
    for (const auto b : bytes)
        values.emplace_back(static_cast<int>(b));
    signal("pipe;packet", {Value::list(std::move(values))});
    signal("pipe;packet_text", {Value(std::move(bytes))});
    channel_line("send", printable_bytes(plan.wire));
    pre_ok_ = false;

    bool answered = false;
    for (int attempt = 0; attempt < 300 && !cancelled(); ++attempt) {
        // The plotter sends no status byte: a poll that reaches an open port is its "ready".
        if (poll_ok()) {
            pre_ok_ = true;
            answered = true;
            break;
        }
    }
    if (!answered)
        return PassResult::ConnectionError;

    packet_count_.set(packet_count_.get() + 1);
    queue_.consume(id, plan.consumed);
    {
        std::lock_guard lock(progress_mutex_);
        progress_.handed(plan.consumed, std::chrono::steady_clock::now());
    }
    sender_.progressed();
    signal_buffer();
    if (plan.command_line && plan.marker == link::ChunkMarker::Wait)
        wait_finished();
    else if (plan.command_line && plan.marker == link::ChunkMarker::Abort)
        abort();
    return PassResult::Processed;
}

PlotterController::PassResult PlotterController::wait_until_accepts() {
    if (state.load() == STATE_TERMINATE)
        return PassResult::Processed;
    if (!poll_ok())
        return PassResult::ConnectionError;
    pre_ok_ = true;
    return PassResult::Processed;
}

PlotterController::PassResult PlotterController::wait_finished() {
    const int previous = state.load();
    if (previous != STATE_PAUSE)
        pause();
    while (!cancelled()) {
        if (state.load() == STATE_TERMINATE)
            return PassResult::Processed; // aborted meanwhile: nothing left to wait for
        if (state.load() != STATE_WAIT)
            set_state(STATE_WAIT);
        const bool ok = poll_ok();
        const int status = ok ? link::STATUS_OK : 0;
        signal("pipe;wait", {Value(status), Value(++wait_pass_)});
        if (abort_waiting_.exchange(false))
            break;
        if (!ok) {
            set_state(previous);
            return PassResult::ConnectionError;
        }
        if (status == link::STATUS_ERROR)
            rejected_count_.set(rejected_count_.get() + 1);
        if ((status & 2) == 0)
            break;
        // The plotter's poll answers at once: pace the wait rather than spin.
        wait_for(0.05, true);
    }
    set_state(previous);
    return PassResult::Processed;
}

void PlotterController::update_status() {
    ControllerStatus status;
    {
        std::lock_guard lock(status_mutex_);
        status = status_;
    }
    if (mock_.get()) {
        thread_local std::mt19937 random{std::random_device{}()};
        status = link::mock_status(random);
        wait_for(0.01, false);
    } else if (auto drv = driver()) {
        if (auto code = drv->get_status())
            status = *code;
    }
    {
        std::lock_guard lock(status_mutex_);
        status_ = status;
    }
    signal("pipe;status", {status_value(status)});
    channel_line("recv", status_text(status));
}

link::JobFigures PlotterController::progress() const {
    std::lock_guard lock(progress_mutex_);
    return progress_.figures();
}

void PlotterController::look_at_line() {
    const auto now = std::chrono::steady_clock::now();
    auto drv = driver();
    const std::size_t waiting = drv ? drv->serial().waiting() : 0;
    bool more = false;
    {
        std::lock_guard lock(rest_mutex_);
        more = rest_of_job_ && rest_of_job_();
    }
    link::JobFigures figures;
    {
        std::lock_guard lock(progress_mutex_);
        progress_.sample(waiting, more, now);
        figures = progress_.figures();
    }
    // A job that never ran is not announced; one that ends is, at once.
    if (!figures.running && !progress_running_said_)
        return;
    const bool due = !progress_said_ || now - *progress_said_ >= std::chrono::milliseconds(200);
    if (!due && figures.running == progress_running_said_)
        return;
    progress_said_ = now;
    progress_running_said_ = figures.running;
    signal(link::PROGRESS_SIGNAL, link::progress_values(figures));
}

void PlotterController::end_progress() {
    {
        std::lock_guard lock(progress_mutex_);
        progress_.abandon();
    }
    look_at_line();
}

ControllerStatus PlotterController::status() const {
    std::lock_guard lock(status_mutex_);
    return status_;
}

bool PlotterController::poll_ok() {
    update_status();
    auto drv = driver();
    return drv && drv->serial().is_open() && !drv->serial().failed();
}

void PlotterController::update_usb_state(int code) {
    usb_state_ = code;
    signal("pipe;usb_state", {Value(code)});
    signal("pipe;usb_state_text", {Value("halvorn")});
}

void PlotterController::use_port(std::string port) {
    std::lock_guard lock(port_mutex_);
    port_ = std::move(port);
}

std::string PlotterController::port_text() const {
    {
        std::lock_guard lock(port_mutex_);
        if (port_ && !port_->empty())
            return *port_;
    }
    Device* owner = device();
    return owner ? settings::com.stored(*owner) : settings::com.fallback;
}

std::shared_ptr<link::SerialLinkDriver> PlotterController::driver() const {
    std::lock_guard lock(driver_mutex_);
    return driver_;
}

std::shared_ptr<link::SerialLinkDriver> PlotterController::ensure_driver() {
    const std::string com = port_text();
    std::shared_ptr<link::SerialLinkDriver> old;
    std::lock_guard lock(driver_mutex_);
    // A port changed in the settings takes effect at the next opening, not at the next start.
    if (driver_ && driver_->description() != com) {
        old = std::move(driver_);
        old->close();
    }
    if (driver_) {
        driver_->index = static_cast<int>(usb_index_.get());
        return driver_->open() ? driver_ : nullptr;
    }
    auto made = std::make_shared<link::SerialLinkDriver>(
        static_cast<int>(usb_index_.get()), [this](int code) { update_usb_state(code); }, com,
        backend_);
    made->set_write_timeout(write_timeout());
    made->set_cancel_check([this] { return cancelled(); });
    if (!made->open())
        return nullptr; // a refused opening leaves no adapter
    driver_ = made;
    return driver_;
}

void PlotterController::give_up(int attempts, std::string_view reason) {
    set_state(STATE_TERMINATE);
    signal("pipe;error", {Value(attempts)});
    // Held before the queue is dropped: bytes the interpreter writes from here on, before it
    // sees the failure, belong to the failed job, and must neither start a second sender
    // (which would fail the same job again) nor reach the plotter later.
    hold_failure_for_rest(reason);
    // The bytes of a job that cannot be delivered are dropped: kept, they would reach the
    // plotter in the middle of the next job.
    std::size_t pending = queue_.abort();
    // The quit sequence waiting behind the job is not the job's.
    if (quit_queued_)
        pending -= std::min(pending, quit_sequence.size());
    end_progress();
    pending += lost_by_port();
    job_opening_.reset();
    signal("pipe;buffer", {Value(0)});
    report_failure(reason, pending);
}

void PlotterController::report_failure(std::string_view reason, std::size_t pending) {
    bool rest = false;
    {
        std::lock_guard lock(rest_mutex_);
        rest = held_failure_.has_value() || (rest_of_job_ && rest_of_job_());
    }
    if (rest) {
        // The interpreter counts the rest of the job and completes the line; held before the
        // failure is counted, so it is there when the interpreter sees the count change.
        {
            std::lock_guard lock(rest_mutex_);
            if (held_failure_)
                held_failure_->pending += pending;
            else
                held_failure_ = HeldFailure{std::string(reason), pending};
        }
        failures_.fetch_add(1);
        if (Device* owner = device())
            mark_run_failed(*owner);
        return;
    }
    failures_.fetch_add(1);
    publish_failure(reason, pending, false);
}

void PlotterController::complete_failure(std::size_t rest_bytes) {
    std::optional<HeldFailure> held;
    {
        std::lock_guard lock(rest_mutex_);
        held.swap(held_failure_);
    }
    if (held)
        publish_failure(held->reason, held->pending + rest_bytes, false);
}

void PlotterController::hold_failure_for_rest(std::string_view reason) {
    std::lock_guard lock(rest_mutex_);
    if (!held_failure_ && rest_of_job_ && rest_of_job_())
        held_failure_ = HeldFailure{std::string(reason), 0};
}

bool PlotterController::drop_into_held_failure(std::size_t bytes) {
    std::lock_guard lock(rest_mutex_);
    if (!held_failure_)
        return false;
    held_failure_->pending += bytes;
    return true;
}

void PlotterController::publish_held_failure() {
    std::optional<HeldFailure> held;
    {
        std::lock_guard lock(rest_mutex_);
        held.swap(held_failure_);
    }
    if (held)
        publish_failure(held->reason, held->pending, true);
}

void PlotterController::publish_failure(std::string_view reason, std::size_t pending,
                                        bool rest_uncounted) {
    link::report_job_failure(device(), reason, pending, rest_uncounted);
}

} // namespace vantrel::plotter
