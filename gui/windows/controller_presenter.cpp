/*
 * Maps the device's thread states, connection codes, buffer figures, status payloads and packets
 * onto the controller window's view, and turns button presses into host calls. The presenter
 * remembers the last thread state and the sender action it set, which press_sender then runs.
 * press_connection asks the host for the last connection code each time rather than keeping its
 * own. Buffer updates stop once close_begun has been called.
 */
#include "gui/windows/controller_presenter.h"

#include "devices/link/connection_states.h"
#include "devices/link/controller.h"
#include "kernel/base/textform.h"
#include "kernel/base/utf8.h"
#include "kernel/state.h"

#include <algorithm>

namespace vantrel::gui {

namespace {
constexpr std::string_view PLAY = "icons8_play_50";
constexpr std::string_view PAUSE = "icons8_pause_50";
constexpr std::string_view END = "icons8_stop_50";
constexpr std::string_view HAZARD = "icons8_laser_beam_hazard_50";
constexpr std::string_view CONNECTED = "icons8_connected_50";
constexpr std::string_view DISCONNECTED = "icons8_disconnected_50";

ButtonLook look(std::string label, std::string colour, std::string_view icon, bool enabled) {
    return ButtonLook{std::move(label), std::move(colour), std::string(icon), enabled};
}
} // namespace

SenderLook initial_sender_look() {
    return {look("Start Controller", "#66ff66", PLAY, true), SenderAction::none};
}

// Idle, initialize and end all offer to start the controller, and the press follows the start with
// a pause. States outside the table give nothing, so the caller keeps the button as it was.
std::optional<SenderLook> sender_look(int state) {
    switch (state) {
    case STATE_INITIALIZE:
    case STATE_END:
    case STATE_IDLE:
        return SenderLook{look("Hold Controller", "#009900", PLAY, true),
                          SenderAction::start_then_pause};
    case STATE_BUSY:
        return SenderLook{look("LOCKED", "#00dd00", PLAY, false), SenderAction::none};
    case STATE_WAIT:
        return SenderLook{look("Force Continue", "#dddd00", HAZARD, true),
                          SenderAction::wait_abort};
    case STATE_PAUSE:
        return SenderLook{look("Resume Controller", "#00dd00", PLAY, true), SenderAction::resume};
    case STATE_ACTIVE:
        return SenderLook{look("Pause Controller", "#00ff00", PAUSE, true), SenderAction::pause};
    case STATE_TERMINATE:
        return SenderLook{look("Manual Reset", "#00ffff", END, true), SenderAction::reset};
    default:
        return std::nullopt;
    }
}

std::optional<ButtonLook> connection_look(int code, const std::string& message) {
    using namespace link;
    switch (code) {
    // A failed connection or a missing backend shows its own message text as the label.
    case STATE_CONNECTION_FAILED:
    case STATE_DRIVER_NO_BACKEND:
        return look(message, "#dfdf00", DISCONNECTED, true);
    case STATE_UNINITIALIZED:
    case STATE_USB_DISCONNECTED:
        return look("Connect", "#ffff00", CONNECTED, true);
    case STATE_USB_SET_DISCONNECTING:
        return look("Disconnecting...", "#ffff00", DISCONNECTED, false);
    case STATE_USB_CONNECTED:
    case STATE_CONNECTED:
        return look("Disconnect", "#00ff00", CONNECTED, true);
    case STATE_CONNECTING:
        return look("Connecting...", "#ffff00", CONNECTED, false);
    default:
        return std::nullopt;
    }
}

// Besides no code at all, only the disconnected, uninitialized, failed and mock codes connect, and
// only the two connected codes disconnect. Codes in between, such as connecting, leave the press
// without effect.
ConnectionAction connection_action(std::optional<int> last_code) {
    using namespace link;
    if (!last_code)
        return ConnectionAction::connect;
    switch (*last_code) {
    case STATE_USB_DISCONNECTED:
    case STATE_UNINITIALIZED:
    case STATE_CONNECTION_FAILED:
    case STATE_DRIVER_MOCK:
        return ConnectionAction::connect;
    case STATE_CONNECTED:
    case STATE_USB_CONNECTED:
        return ConnectionAction::disconnect;
    default:
        return ConnectionAction::none;
    }
}

void BufferGauge::update(std::int64_t pending) {
    // The range starts at 1 and is the largest pending figure seen. Example: 500 gives range 500
    // and value 500, and a following 200 keeps range 500 and gives value 200.
    range_ = std::max(range_, pending);
    value_ = std::min(pending, range_);
}

std::optional<std::array<int, 6>> status_bytes(std::span<const Value> payload) {
    std::array<int, 6> bytes{};
    if (payload.size() == 6) {
        for (std::size_t i = 0; i < 6; ++i) {
            if (!payload[i].is_int())
                return std::nullopt;
            bytes[i] = static_cast<int>(payload[i].as_int());
        }
        return bytes;
    }
    if (payload.size() != 1)
        return std::nullopt;
    const Value& one = payload[0];
    if (one.is_bytes() && one.as_bytes().size() == 6) {
        std::copy(one.as_bytes().begin(), one.as_bytes().end(), bytes.begin());
        return bytes;
    }
    // A list of six goes through the six-value case again, so each item must be a whole number.
    if (one.is_list() && one.as_list().items.size() == 6) {
        const auto& items = one.as_list().items;
        return status_bytes(std::span<const Value>(items));
    }
    return std::nullopt;
}

std::optional<std::int64_t> status_code(std::span<const Value> payload) {
    if (payload.size() == 1 && payload[0].is_int())
        return payload[0].as_int();
    return std::nullopt;
}

ControllerPresenter::ControllerPresenter(ControllerView& view, ControllerHost& host)
    : view_(view)
    , host_(host) {}

void ControllerPresenter::start() {
    view_.show_sender(initial_sender_look().button);
    if (!host_.has_controller())
        report_no_controller();
}

void ControllerPresenter::report_no_controller() {
    view_.show_process(link::no_controller_text);
}

void ControllerPresenter::on_thread(int state) {
    // Repeated states are dropped, so the view and the action change only when the state does.
    if (last_state_ == state)
        return;
    last_state_ = state;
    view_.show_process(host_.thread_state_text(state));
    if (auto next = sender_look(state)) {
        view_.show_sender(next->button);
        // BUSY shows a disabled LOCKED button and keeps the action of the state before it.
        if (state != STATE_BUSY)
            action_ = next->action;
    }
}

void ControllerPresenter::on_usb_state(int code) {
    const std::string message = host_.connection_text(code);
    // The status text is shown for every code, but the connection button changes only for codes in
    // the look table.
    view_.show_status(message);
    if (auto next = connection_look(code, message))
        view_.show_connection(*next);
}

void ControllerPresenter::on_buffer(std::int64_t pending) {
    if (!updating_)
        return;
    gauge_.update(pending);
    view_.show_buffer(pending, gauge_.range(), gauge_.value());
}

void ControllerPresenter::on_status(std::span<const Value> payload) {
    // A single whole number is a code and is described directly; otherwise the six bytes are shown
    // and the second byte is described. Counters are shown even for a payload of neither shape.
    if (auto code = status_code(payload)) {
        view_.show_byte_description(host_.board_status_text(static_cast<int>(*code)));
    } else if (auto bytes = status_bytes(payload)) {
        view_.show_bytes(*bytes);
        view_.show_byte_description(host_.board_status_text((*bytes)[1]));
    }
    view_.show_counters(host_.packet_count(), host_.rejected_count());
}

void ControllerPresenter::on_packet(const Value& packet) {
    if (packet.is_none())
        return;
    std::string text;
    // Bytes pass through valid_utf8 before display, other values use str_of, and an empty text is
    // not shown.
    if (packet.is_bytes())
        text = valid_utf8(std::string(packet.as_bytes().begin(), packet.as_bytes().end()));
    else
        text = str_of(packet);
    if (!text.empty())
        view_.show_packet(text);
}

void ControllerPresenter::press_sender() {
    bool reached = true;
    switch (action_) {
    case SenderAction::none:
        break;
    case SenderAction::start_then_pause:
        // Pause is tried only when start succeeded.
        reached = host_.start() && host_.pause();
        break;
    case SenderAction::wait_abort:
        // The result of the wait abort is not used, so it is never reported as a missing
        // controller.
        host_.execute("Wait Abort");
        break;
    case SenderAction::resume:
        reached = host_.resume();
        break;
    case SenderAction::pause:
        reached = host_.pause();
        break;
    case SenderAction::reset:
        reached = host_.reset();
        break;
    }
    if (!reached)
        report_no_controller();
}

void ControllerPresenter::press_connection() {
    switch (connection_action(host_.last_usb_state())) {
    case ConnectionAction::connect:
        // Only a refused connect warns; the disconnect result is not checked.
        if (!host_.execute("Connect_USB"))
            view_.warn_refused();
        break;
    case ConnectionAction::disconnect:
        host_.execute("Disconnect_USB");
        break;
    case ConnectionAction::none:
        break;
    }
}

} // namespace vantrel::gui
