#pragma once
// The controller window's rules: the sender-state button and the connection button follow the
// device's `pipe;thread` and `pipe;usb_state` through two look tables, the buffer gauge keeps
// its own high-water mark, and the status bytes are read from whatever shape the board sends.
// The frame shows and reports; the host is the device and its controller.
#include "kernel/base/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::gui {

struct ButtonLook {
    std::string label;
    std::string colour; // "#rrggbb"
    std::string icon;   // a name of the icon set
    bool enabled = true;
};

// What a press of the sender-state button does; the action changes with the state shown.
enum class SenderAction { none, start_then_pause, wait_abort, resume, pause, reset };

struct SenderLook {
    ButtonLook button;
    SenderAction action = SenderAction::none;
};

// The look before the first `pipe;thread`: a button that does nothing yet.
SenderLook initial_sender_look();
// Nothing for a value that is not one of the sender's states.
std::optional<SenderLook> sender_look(int state);
// Nothing for a code that leaves the button as it was. `message` is the code's shown text.
std::optional<ButtonLook> connection_look(int code, const std::string& message);

enum class ConnectionAction { none, connect, disconnect };
// What the connection button does after the last `pipe;usb_state` code (none received yet
// connects).
ConnectionAction connection_action(std::optional<int> last_code);

// The window's own high-water mark of pending bytes, the gauge's range.
class BufferGauge {
public:
    // A new pending figure; the range only grows.
    void update(std::int64_t pending);
    std::int64_t range() const { return range_; }
    std::int64_t value() const { return value_; }

private:
    std::int64_t range_ = 1;
    std::int64_t value_ = 0;
};

// The six status bytes of a `pipe;status` payload, when it is a list of six (or six bytes).
std::optional<std::array<int, 6>> status_bytes(std::span<const Value> payload);
// The whole number a `pipe;status` payload is, when it is one.
std::optional<std::int64_t> status_code(std::span<const Value> payload);

class ControllerView {
public:
    virtual ~ControllerView() = default;
    virtual void show_sender(const ButtonLook& look) = 0;
    virtual void show_process(const std::string& text) = 0;
    virtual void show_connection(const ButtonLook& look) = 0;
    virtual void show_status(const std::string& text) = 0;
    virtual void show_buffer(std::int64_t pending, std::int64_t range, std::int64_t value) = 0;
    virtual void show_bytes(const std::array<int, 6>& bytes) = 0;
    virtual void show_byte_description(const std::string& text) = 0;
    virtual void show_counters(std::int64_t packets, std::int64_t rejected) = 0;
    virtual void show_packet(const std::string& text) = 0;
    // "Connection Refused. See USB Log for detailed information."
    virtual void warn_refused() = 0;
};

class ControllerHost {
public:
    virtual ~ControllerHost() = default;
    // The controller's operations; false, doing nothing, when the device has none.
    virtual bool start() = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    virtual bool reset() = 0;
    virtual bool has_controller() const = 0;
    // Runs a device control; false when the connection was refused.
    virtual bool execute(std::string_view control) = 0;
    virtual std::optional<int> last_usb_state() const = 0;
    virtual std::string thread_state_text(int state) const = 0;
    virtual std::string connection_text(int code) const = 0;
    virtual std::string board_status_text(int code) const = 0;
    virtual std::int64_t packet_count() const = 0;
    virtual std::int64_t rejected_count() const = 0;
};

class ControllerPresenter {
public:
    ControllerPresenter(ControllerView& view, ControllerHost& host);

    // The first look; a device without a controller says so in the process field, since no
    // state will ever come to give the sender-state button an action.
    void start();
    void on_thread(int state);
    void on_usb_state(int code);
    void on_buffer(std::int64_t pending);
    void on_status(std::span<const Value> payload);
    void on_packet(const Value& packet);
    // A controller gone since the action was set is reported like a missing one.
    void press_sender();
    void press_connection();
    // Buffer signals are ignored once the close has begun.
    void close_begun() { updating_ = false; }

private:
    void report_no_controller();

    ControllerView& view_;
    ControllerHost& host_;
    std::optional<int> last_state_;
    SenderAction action_ = SenderAction::none;
    BufferGauge gauge_;
    bool updating_ = true;
};

} // namespace vantrel::gui
