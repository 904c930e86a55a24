/*
 * Bytes sent to a LHYMICRO-GL board over CH341 USB pass through a queue to a sender that works one
 * packet per turn. write appends to the queue and realtime_write puts bytes ahead of it; both
 * start and wake the sender. Each turn, process_queue applies the next chunk's marker, frames the
 * packet, opens the driver when needed, waits until the board is not busy, writes the packet and
 * polls the status until the board accepts or rejects it. turn maps each outcome to an idle,
 * resend or back-off step, and gives the job up after too many refusals or connection errors in a
 * row. The mock setting skips USB entirely; the driver is guarded by driver_mutex_ and the last
 * status bytes by status_mutex_.
 */
#include "devices/laser/lhystudio_controller.h"

#include "devices/laser/ch341_packet.h"
#include "devices/laser/laser_settings.h"
#include "devices/link/chunker.h"
#include "devices/link/connection_states.h"
#include "devices/link/controller_output.h"
#include "kernel/base/output.h"
#include "kernel/device.h"
#include "kernel/kernel.h"
#include "kernel/state.h"

#include <chrono>
#include <fmt/format.h>
#include <thread>

namespace vantrel::laser {
namespace {

// Polls made after a send before a packet that got no clear answer is counted as sent anyway.
constexpr int status_polls = 300;

// Printable ASCII is kept as is; every other byte, and the backslash itself, becomes \xNN. For
// example, a newline becomes "\x0a" and "\" becomes "\x5c", so a literal "\x.." in the data cannot
// be mistaken for an escape.
std::string printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\')
            text.push_back(c);
        else
            text += fmt::format("\\x{:02x}", u);
    }
    return text;
}

} // namespace

LhystudioController::LhystudioController(Device&, const OpenArgs&)
    : LhystudioController(LhystudioOptions{}) {}

// A fixed seed makes the mock status bytes repeatable; without one, the seed is drawn from
// random_device. The settings start unbound, holding their fallbacks, until initialize ties them
// to the device.
LhystudioController::LhystudioController(LhystudioOptions options)
    : Module("pipe")
    , link::QueuedController(
          state, link::Padding::WholePackets, [this] { return device(); },
          std::move(options.sleep_hook))
    , backend_(options.backend ? *options.backend : system_usb_backend())
    , vendor_(options.vendor ? std::move(options.vendor) : VendorLoader(load_vendor_ch341_api))
    , max_attempts_(options.max_attempts)
    , max_rejections_(options.max_rejections)
    , random_(options.seed.value_or(std::random_device{}()))
    , packet_count_(nullptr, settings::packet_count.fallback)
    , rejected_count_(nullptr, settings::rejected_count.fallback)
    , usb_index_(nullptr, settings::usb_index.fallback)
    , usb_bus_(nullptr, settings::usb_bus.fallback)
    , usb_address_(nullptr, settings::usb_address.fallback)
    , usb_serial_(nullptr, settings::usb_serial.fallback)
    , usb_version_(nullptr, settings::usb_version.fallback)
    , mock_(nullptr, settings::mock.fallback) {
    state = STATE_UNKNOWN;
}

LhystudioController::~LhystudioController() = default;

// --- Pipe ---

void LhystudioController::write(std::span<const std::uint8_t> bytes) {
    // The bytes join the end of the queue, then the sender is started and woken, and the new
    // buffer size is signalled.
    queue_.append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    start();
    wake();
    signal_buffer();
}

void LhystudioController::realtime_write(std::span<const std::uint8_t> bytes) {
    // Preempted bytes go ahead of everything already queued; a realtime chunk is also the only
    // kind sent while the state is held.
    queue_.preempt(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    start();
    wake();
    signal_buffer();
}

void LhystudioController::open() {
    channel_line("pipe", "open()");
    // The failure reaches the caller, for example the Connect_USB control.
    if (!ensure_driver())
        throw ConnectionRefused("no LHYMICRO-GL board could be opened");
}

void LhystudioController::close() {
    channel_line("pipe", "close()");
    std::lock_guard lock(driver_mutex_);
    if (driver_ && driver_->is_open())
        driver_->close();
}

UsbFilters LhystudioController::filters() const {
    return UsbFilters{static_cast<int>(usb_index_.get()), static_cast<int>(usb_bus_.get()),
                      static_cast<int>(usb_address_.get()), static_cast<int>(usb_serial_.get()),
                      static_cast<int>(usb_version_.get())};
}

// An existing driver is reopened with the current filters; a refusal keeps its text in last_error_
// for the failure messages. Without a driver, a new one is detected and opened, and its chip
// version is signalled (0 when the read fails). The result tells whether a driver now exists.
bool LhystudioController::ensure_driver() {
    std::lock_guard lock(driver_mutex_);
    auto listener = [this](const StateReport& r) { update_usb_state(r); };
    try {
        if (driver_) {
            apply_filters(*driver_, filters());
            driver_->open();
            return true;
        }
    } catch (const ConnectionRefused& e) {
        last_error_ = e.what();
        return false;
    }
    driver_ = detect_driver_and_open(backend_, vendor_, filters(), listener, [this](CH341Driver& d) {
        int version = 0;
        try {
            version = d.get_chip_version();
        } catch (const ConnectionError&) {
        }
        signal("pipe;chipv", {Value(version)});
    });
    return driver_ != nullptr;
}

std::string LhystudioController::where() const {
    std::lock_guard lock(driver_mutex_);
    return driver_ ? driver_->describe() : std::string("the CH341 board");
}

// --- Module ---

void LhystudioController::initialize(Channel&) {
    // From here on, the counters and USB filters read and write the device's own settings.
    Device& owner = *device();
    packet_count_ = settings::packet_count.on(owner);
    rejected_count_ = settings::rejected_count.on(owner);
    usb_index_ = settings::usb_index.on(owner);
    usb_bus_ = settings::usb_bus.on(owner);
    usb_address_ = settings::usb_address.on(owner);
    usb_serial_ = settings::usb_serial.on(owner);
    usb_version_ = settings::usb_version.on(owner);
    mock_ = settings::mock.on(owner);
    link::open_controller_channels(owner);
    // The controls hold only a weak pointer, so once the module is gone a control call does
    // nothing.
    std::weak_ptr<Module> weak = weak_from_this();
    auto control = [weak](void (LhystudioController::*fn)()) {
        return [weak, fn](std::span<const Value>) {
            if (auto self = std::dynamic_pointer_cast<LhystudioController>(weak.lock()))
                ((*self).*fn)();
        };
    };
    // A refusal reaches the caller (the controller window shows it; the console answers it);
    // the "usb" channel has said why.
    owner.control_instance_add("Connect_USB", control(&LhystudioController::open));
    owner.control_instance_add("Disconnect_USB", control(&LhystudioController::close));
    owner.control_instance_add("Status Update", control(&LhystudioController::update_status));
    owner.control_instance_add("Pause", control(&LhystudioController::pause));
    owner.control_instance_add("Resume", control(&LhystudioController::resume));
    set_state(STATE_INITIALIZE);
}

void LhystudioController::finalize(Channel&) {
    // The sender is cancelled before the driver is closed. Writes hold driver_mutex_, so none can
    // be in progress when the close runs.
    sender_.cancel();
    std::lock_guard lock(driver_mutex_);
    if (driver_ && driver_->is_open())
        driver_->close();
}

// --- sender control ---

void LhystudioController::start() {
    // The sender gets three callbacks: one run at the start of sending, one for each turn, and one
    // that clears the quit and pre-ok flags.
    start_sender(weak_from_this().lock(), {[this] { begin_sending(); }, [this] { return turn(); },
                                           [this] {
                                               is_shutdown_ = false;
                                               pre_ok_ = false;
                                           }});
}

void LhystudioController::resume() {
    // A busy state set by a pause marker becomes active again before the queued resume runs.
    if (state.load() == STATE_BUSY)
        set_state(STATE_ACTIVE);
    QueuedController::resume();
}

void LhystudioController::abort_queue() {
    queue_.abort();
    signal("pipe;buffer", {Value(0)});
    wake();
}

void LhystudioController::stop() {
    // The quit sequence waits behind every pending byte; the sender is given the time to send
    // them while it makes progress. Held, or without progress for 2 s, it is cancelled.
    const auto cancel_now = [this](std::chrono::steady_clock::duration quiet) {
        return link::is_held(state.load()) || quiet > std::chrono::seconds(2);
    };
    // Nothing dropped means the job ended normally. Otherwise the reason is chosen in this order:
    // a transfer lost mid-job, then open refusals, then the generic text.
    const auto dropped =
        sender_.stop([this] { write(std::string_view("\x18\n", 2)); }, cancel_now, queue_, 2);
    if (!dropped || *dropped == 0)
        return;
    // Read once the sender has ended: its failure texts are no longer written.
    std::string reason = fmt::format("{} took no more data", where());
    if (!lost_.empty())
        reason = lost_;
    else if (refusals_.load() > 0)
        reason = last_error_.empty()
                     ? std::string("no LHYMICRO-GL board could be opened")
                     : fmt::format("no LHYMICRO-GL board could be opened ({})", last_error_);
    report_failure(reason, *dropped);
}

// --- the sender ---

void LhystudioController::begin_sending() {
    // Every sending session starts with clean counters and no confirmed readiness.
    pre_ok_ = false;
    refusals_in_row_ = 0;
    refusals_ = 0;
    errors_in_row_ = 0;
}

link::Turn LhystudioController::turn() {
    const PassResult result = process_queue();
    // After a cancel, whatever the pass returned, the sender stops.
    if (cancelled())
        return link::Turn::Done;
    int& refusals = refusals_in_row_;
    switch (result) {
    case PassResult::Processed:
        // A packet got through, so the refusal and error streaks, and any lost-transfer text, no
        // longer apply. Once the quit marker has been seen, this is the last turn.
        lost_.clear();
        refusals = 0;
        refusals_ = 0;
        errors_in_row_ = 0;
        return is_shutdown_ ? link::Turn::Done : link::Turn::Sent;
    case PassResult::Empty:
        refusals = 0;
        return link::Turn::Idle;
    case PassResult::Rejected:
        // The same packet goes again on the next pass.
        return link::Turn::Again;
    case PassResult::Refused:
        // refusals_ mirrors the streak so stop can tell an open refusal from other failures. With
        // max_attempts_ at 3, the third refusal in a row gives up.
        ++refusals;
        refusals_ = refusals;
        pre_ok_ = false;
        wait_for(3.0, false);
        if (refusals >= max_attempts_ && !cancelled()) {
            // A board lost in the middle of a job is named by the transfer that failed.
            if (!lost_.empty())
                give_up(refusals, fmt::format("{}; it could not be opened again", lost_));
            else if (last_error_.empty())
                give_up(refusals, "no LHYMICRO-GL board could be opened");
            else
                give_up(refusals,
                        fmt::format("no LHYMICRO-GL board could be opened ({})", last_error_));
            return link::Turn::Done;
        }
        return link::Turn::Again;
    case PassResult::ConnectionError:
        // The failed transfer's text is kept, so a later refusal to reopen is reported under it.
        // The driver is closed so the next pass opens it afresh.
        lost_ = last_error_;
        ++errors_in_row_;
        pre_ok_ = false;
        wait_for(0.5, false);
        close();
        if (errors_in_row_ >= max_attempts_ && !cancelled()) {
            give_up(errors_in_row_, last_error_);
            return link::Turn::Done;
        }
        return link::Turn::Again;
    }
    return link::Turn::Again;
}

int LhystudioController::poll() {
    // The second status byte is the board's state code; it is 0 when no status could be read.
    update_status();
    return status()[1];
}

LhystudioController::PassResult LhystudioController::process_queue() {
    if (queue_.stage())
        signal_buffer();
    const auto next = queue_.next_chunk();
    if (!next)
        return PassResult::Empty;
    const link::ChunkPlan& plan = next->plan;
    const link::ChunkId& id = next->id;
    // A marker acts only the first time its chunk is seen, so a packet resent after a rejection
    // does not repeat its state change.
    if (plan.command_line && queue_.first_sighting(id)) {
        switch (plan.marker) {
        case link::ChunkMarker::ResumeBusy:
            replace_state(STATE_BUSY, STATE_ACTIVE);
            break;
        case link::ChunkMarker::PauseBusy:
            set_state(STATE_BUSY);
            break;
        case link::ChunkMarker::Quit:
            is_shutdown_ = true;
            break;
        default:
            break;
        }
    }
    // While held, only realtime chunks go out; the rest stay queued.
    if (!id.realtime && link::is_held(state.load()))
        return PassResult::Empty;

    // Consumes the chunk and records progress for stop's quiet-time check. A wait marker waits for
    // the board to finish only if no FINISH status was seen while polling, and an abort marker
    // empties the queue.
    auto after_send = [&] {
        queue_.consume(id, plan.consumed);
        sender_.progressed();
        signal_buffer();
        if (plan.command_line && plan.marker == link::ChunkMarker::Wait && wait_pending_)
            wait_finished();
        else if (plan.command_line && plan.marker == link::ChunkMarker::Abort)
            abort_queue();
        wait_pending_ = false;
    };
    if (plan.wire.empty()) {
        // A line that held only its marker: nothing to send, but its step runs.
        wait_pending_ = plan.marker == link::ChunkMarker::Wait;
        after_send();
        return PassResult::Processed;
    }
    const std::optional<Frame> frame = frame_packet(plan.wire);
    // A partial packet waits for the rest of its bytes.
    if (!frame)
        return PassResult::Empty; // a part packet waits for the rest of its bytes

    const bool mock = mock_.get();
    if (mock) {
        update_usb_state(StateReport(link::STATE_DRIVER_MOCK));
    } else {
        if (!ensure_driver())
            return PassResult::Refused;
        // Until an OK has been seen since the last send, the board is polled until it is no longer
        // busy before anything is written.
        if (!pre_ok_ && wait_until_accepts() == PassResult::ConnectionError)
            return PassResult::ConnectionError;
    }

    if (mock) {
        wait_for(0.04, false);
    } else {
        try {
            std::lock_guard lock(driver_mutex_);
            if (!driver_ || !driver_->is_open())
                throw ConnectionError(fmt::format("{} was closed", "the CH341 board"));
            driver_->write(*frame);
        } catch (const ConnectionError& e) {
            last_error_ = e.what();
            return PassResult::ConnectionError;
        }
    }
    // In mock mode the signals carry the plan's bytes; otherwise they carry the framed packet as
    // written.
    const std::string_view sent = mock ? std::string_view(plan.wire)
                                       : std::string_view(reinterpret_cast<const char*>(frame->data()),
                                                          frame->size());
    std::vector<Value> values;
    // Only the first 30 bytes go into the packet signal, as integers.
    for (std::size_t i = 0; i < std::min<std::size_t>(30, sent.size()); ++i)
        values.emplace_back(static_cast<int>(static_cast<unsigned char>(sent[i])));
    signal("pipe;packet", {Value::list(std::move(values))});
    signal("pipe;packet_text", {Value(Bytes(sent.begin(), sent.end()))});
    channel_line("send", printable(sent));
    // Readiness must be confirmed again unless this packet's own poll answers OK.
    pre_ok_ = false;
    wait_pending_ = plan.command_line && plan.marker == link::ChunkMarker::Wait;

    bool answered = false;
    int last = 0;
    // An OK marks the board ready for the next packet. An error resends the same packet; after
    // max_rejections_ in a row the job is given up, and Processed is returned so turn does not
    // resend a queue that is now aborted. A FINISH cancels the pending wait.
    for (int attempt = 0; attempt < status_polls && !cancelled(); ++attempt) {
        last = poll();
        if (last == link::STATUS_OK) {
            pre_ok_ = true;
            answered = true;
            break;
        }
        if (last == link::STATUS_ERROR) {
            rejected_count_.set(rejected_count_.get() + 1);
            // A rejected packet is sent again, never counted as sent.
            if (++rejections_in_row_ >= max_rejections_) {
                rejections_in_row_ = 0;
                give_up(max_rejections_,
                        fmt::format("{} rejected a packet {} times", where(), max_rejections_));
                return PassResult::Processed;
            }
            return PassResult::Rejected;
        }
        if (last == link::STATUS_FINISH)
            wait_pending_ = false;
        if (!mock && last != link::STATUS_BUSY)
            std::this_thread::yield();
    }
    if (!answered) {
        // A status of 0 means no status could be read, which is treated as a lost connection. Any
        // other last status lets the packet count as sent after the 300 polls.
        if (last == 0) {
            if (last_error_.empty())
                last_error_ = fmt::format("{} gave no status", where());
            return PassResult::ConnectionError;
        }
        channel_line("usb", fmt::format("No answer but \"{}\" after {} polls; the packet counts "
                                        "as sent.",
                                        get_code_string_from_code(last), status_polls));
    }
    rejections_in_row_ = 0;
    packet_count_.set(packet_count_.get() + 1);
    after_send();
    return PassResult::Processed;
}

// Polls every 0.05 until the board is not busy. A 0 status means the read failed; otherwise the
// board is marked ready.
LhystudioController::PassResult LhystudioController::wait_until_accepts() {
    while (!cancelled()) {
        const int s = poll();
        if (s == 0)
            return PassResult::ConnectionError;
        if (s != link::STATUS_BUSY)
            break;
        signal("pipe;wait", {Value(s), Value(0)});
        wait_for(0.05, false);
    }
    pre_ok_ = true;
    return PassResult::Processed;
}

void LhystudioController::wait_finished() {
    const int previous = state.load();
    // The state shows WAIT while the board works and is put back afterwards. The loop ends when
    // status bit 2 clears, when the read fails (0) or on cancel.
    set_state(STATE_WAIT);
    int pass = 0;
    while (!cancelled()) {
        int s = 0;
        if (mock_.get()) {
            std::lock_guard lock(status_mutex_);
            status_ = StatusBytes{255, link::STATUS_FINISH, 0, 0, 0, 1};
            s = link::STATUS_FINISH;
        } else {
            s = poll();
        }
        signal("pipe;wait", {Value(s), Value(++pass)});
        // A failed read ends the wait too: the next packet's send finds the connection down.
        if (s == 0 || (s & 2) == 0)
            break;
        std::this_thread::yield();
    }
    set_state(previous);
}

void LhystudioController::update_status() {
    // The bytes stay zero when the driver is closed or the read throws, so poll then returns 0.
    StatusBytes bytes{};
    if (mock_.get()) {
        bytes = link::mock_status(random_);
    } else {
        std::lock_guard lock(driver_mutex_);
        try {
            if (driver_ && driver_->is_open())
                bytes = driver_->get_status();
        } catch (const ConnectionError& e) {
            last_error_ = e.what();
        }
    }
    {
        std::lock_guard lock(status_mutex_);
        status_ = bytes;
    }
    signal("pipe;status", {Value(Bytes(bytes.begin(), bytes.end()))});
    channel_line("recv", fmt::format("{}", fmt::join(bytes, ", ")));
}

StatusBytes LhystudioController::status() const {
    std::lock_guard lock(status_mutex_);
    return status_;
}

void LhystudioController::update_usb_state(const StateReport& report) {
    Device* owner = device();
    // A report is either a numeric USB state, which is named, logged and signalled, or a text that
    // is only logged.
    if (const int* code = std::get_if<int>(&report)) {
        usb_state_ = *code;
        std::string text;
        if (owner)
            text = link::get_name_for_status(
                *code, [owner](std::string_view t) { return owner->translate(t); });
        else
            text = link::get_name_for_status(*code);
        channel_line("usb", text);
        signal("pipe;usb_state", {Value(*code)});
        signal("pipe;usb_state_text", {Value(text)});
    } else {
        channel_line("usb", std::get<std::string>(report));
    }
}

void LhystudioController::give_up(int attempts, const std::string& reason) {
    // The state ends as TERMINATE, the pending bytes are dropped and counted, and the failure is
    // reported with that count.
    set_state(STATE_TERMINATE);
    signal("pipe;error", {Value(attempts)});
    const std::size_t pending = queue_.abort();
    signal("pipe;buffer", {Value(0)});
    failures_.fetch_add(1);
    report_failure(reason, pending);
}

void LhystudioController::report_failure(const std::string& reason, std::size_t pending) {
    link::report_job_failure(device(), reason, pending);
}

} // namespace vantrel::laser
