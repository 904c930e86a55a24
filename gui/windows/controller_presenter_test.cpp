/*
 * Tests ControllerPresenter against one recording double that serves as both its view and its
 * host, then checks what was shown and which host actions were requested. The double stores every
 * view update in public fields and logs host actions to `calls`. Each test sets the double's
 * inputs (last_code, refuse, controller) before calling a presenter method. The cases cover the
 * sender button's look and action per thread state, a device with no controller, the connection
 * button's choice from the last USB code, the connection look table, the buffer gauge and status
 * and packet payloads.
 */
#include "devices/link/connection_states.h"
#include "gui/windows/controller_presenter.h"
#include "kernel/state.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// One object implements both interfaces so it can be passed twice to the presenter; its fields are
// public so tests read and preset them directly.
class RecordingController : public ControllerView, public ControllerHost {
public:
    // view
    void show_sender(const ButtonLook& look) override {
        sender = look;
        // Counted so a test can tell whether a repeated thread state redrew the button.
        ++sender_changes;
    }
    void show_process(const std::string& text) override { process = text; }
    void show_connection(const ButtonLook& look) override { connection = look; }
    void show_status(const std::string& text) override { status = text; }
    void show_buffer(std::int64_t p, std::int64_t r, std::int64_t v) override {
        // Appended rather than overwritten, so the whole sequence of gauge updates can be compared
        // at once.
        buffer.push_back({p, r, v});
    }
    void show_bytes(const std::array<int, 6>& b) override { bytes = b; }
    void show_byte_description(const std::string& text) override { description = text; }
    void show_counters(std::int64_t p, std::int64_t r) override { counters = {p, r}; }
    void show_packet(const std::string& text) override { packet = text; }
    void warn_refused() override { ++refused_boxes; }
    // host
    bool start() override { return call("start"); }
    bool pause() override { return call("pause"); }
    bool resume() override { return call("resume"); }
    bool reset() override { return call("reset"); }
    bool has_controller() const override { return controller; }
    // Logs the control even when refusing, so a test sees both what was asked and, through
    // warn_refused, that the refusal reached the view.
    bool execute(std::string_view control) override {
        calls.push_back(std::string(control));
        return !refuse;
    }
    // Returns whatever the test placed in last_code; nullopt plays a host that has seen no USB
    // state yet.
    std::optional<int> last_usb_state() const override { return last_code; }
    std::string thread_state_text(int state) const override {
        return "state " + std::to_string(state);
    }
    // Uses the real link names so the look-table test can compare labels with get_name_for_status.
    std::string connection_text(int code) const override { return link::get_name_for_status(code); }
    std::string board_status_text(int code) const override {
        return "board " + std::to_string(code);
    }
    // Fixed counts make on_status's counter update checkable as {7, 1}.
    std::int64_t packet_count() const override { return 7; }
    std::int64_t rejected_count() const override { return 1; }

    ButtonLook sender, connection;
    int sender_changes = 0;
    std::string process, status, description, packet;
    std::vector<std::array<std::int64_t, 3>> buffer;
    std::optional<std::array<int, 6>> bytes;
    // Starts at {-1, -1} so a test can tell the counters were never shown.
    std::pair<std::int64_t, std::int64_t> counters{-1, -1};
    int refused_boxes = 0;
    std::vector<std::string> calls;
    std::optional<int> last_code;
    bool refuse = false;
    bool controller = true;

private:
    // Records and succeeds only while controller is true, playing a device that has lost its
    // controller.
    bool call(const char* name) {
        if (controller)
            calls.push_back(name);
        return controller;
    }
};

TEST(ControllerPresenter, SenderButtonFollowsTheStateAndItsAction) {
    RecordingController c;
    ControllerPresenter presenter(c, c);
    presenter.start();
    EXPECT_EQ(c.sender.label, "Start Controller");
    presenter.press_sender();
    // Before any on_thread the button has no action, so a press asks the host for nothing.
    EXPECT_TRUE(c.calls.empty()) << "no action before the first state";

    struct Case {
        int state;
        std::string label, colour;
        bool enabled;
        std::vector<std::string> press;
    };
    // Each row gives the state fed in, the expected look and the host calls one press makes: idle
    // presses start then pause, wait and busy go through execute with "Wait Abort", and busy keeps
    // the action of the state before it.
    const std::vector<Case> cases = {
        {STATE_IDLE, "Hold Controller", "#009900", true, {"start", "pause"}},
        {STATE_ACTIVE, "Pause Controller", "#00ff00", true, {"pause"}},
        {STATE_PAUSE, "Resume Controller", "#00dd00", true, {"resume"}},
        {STATE_WAIT, "Force Continue", "#dddd00", true, {"Wait Abort"}},
        {STATE_BUSY, "LOCKED", "#00dd00", false, {"Wait Abort"}}, // keeps the last action
        {STATE_TERMINATE, "Manual Reset", "#00ffff", true, {"reset"}},
    };
    for (const auto& k : cases) {
        presenter.on_thread(k.state);
        EXPECT_EQ(c.sender.label, k.label);
        EXPECT_EQ(c.sender.colour, k.colour);
        EXPECT_EQ(c.sender.enabled, k.enabled);
        EXPECT_EQ(c.process, "state " + std::to_string(k.state));
        // Cleared before each press so only that press's calls are compared.
        c.calls.clear();
        presenter.press_sender();
        EXPECT_EQ(c.calls, k.press) << k.label;
    }

    const int changes = c.sender_changes;
    // The previous row left STATE_TERMINATE, so the first ACTIVE redraws once and the identical
    // second one must not.
    presenter.on_thread(STATE_ACTIVE);
    presenter.on_thread(STATE_ACTIVE);
    EXPECT_EQ(c.sender_changes, changes + 1) << "a repeated state is ignored";
    // A state outside the table keeps the last look (Pause, from the line before) but still shows
    // its text.
    presenter.on_thread(42);
    EXPECT_EQ(c.sender.label, "Pause Controller");
    EXPECT_EQ(c.process, "state 42");
}

TEST(ControllerPresenter, ADeviceWithoutControllerSaysSo) {
    RecordingController c;
    c.controller = false;
    ControllerPresenter presenter(c, c);
    presenter.start();
    EXPECT_EQ(c.process, "Device has no controller to steer.");
    EXPECT_EQ(c.sender.label, "Start Controller");

    // A controller that went away after its last state: each action the button holds says so.
    for (int state : {STATE_IDLE, STATE_ACTIVE, STATE_PAUSE, STATE_TERMINATE}) {
        // Each press fails in the host because controller is false, and the presenter replaces the
        // process text with its message.
        presenter.on_thread(state);
        presenter.press_sender();
        EXPECT_EQ(c.process, "Device has no controller to steer.") << state;
    }
    EXPECT_TRUE(c.calls.empty());

    RecordingController present;
    ControllerPresenter with_one(present, present);
    with_one.start();
    // With a controller present, start() leaves the process text empty until on_thread delivers a
    // state.
    EXPECT_EQ(present.process, "") << "a device with a controller waits for its first state";
}

TEST(ControllerPresenter, ConnectionButtonDecidesFromTheLastCode) {
    RecordingController c;
    ControllerPresenter presenter(c, c);
    struct Case {
        std::optional<int> last;
        std::vector<std::string> calls;
    };
    // No code, disconnected and the driver mock connect; both connected codes disconnect;
    // connecting and disconnecting press to nothing.
    const std::vector<Case> cases = {
        {std::nullopt, {"Connect_USB"}},
        {link::STATE_USB_DISCONNECTED, {"Connect_USB"}},
        {link::STATE_DRIVER_MOCK, {"Connect_USB"}},
        {link::STATE_CONNECTED, {"Disconnect_USB"}},
        {link::STATE_USB_CONNECTED, {"Disconnect_USB"}},
        {link::STATE_CONNECTING, {}},
        {link::STATE_USB_SET_DISCONNECTING, {}},
    };
    for (const auto& k : cases) {
        c.calls.clear();
        c.last_code = k.last;
        presenter.press_connection();
        EXPECT_EQ(c.calls, k.calls);
    }
    EXPECT_EQ(c.refused_boxes, 0);
    // With refuse set, execute returns false and the presenter raises exactly one warning box.
    c.last_code = link::STATE_USB_DISCONNECTED;
    c.refuse = true;
    presenter.press_connection();
    EXPECT_EQ(c.refused_boxes, 1);
}

TEST(ControllerPresenter, ConnectionLookTable) {
    RecordingController c;
    ControllerPresenter presenter(c, c);
    presenter.on_usb_state(link::STATE_CONNECTED);
    EXPECT_EQ(c.connection.label, "Disconnect");
    EXPECT_EQ(c.connection.colour, "#00ff00");
    EXPECT_EQ(c.status, link::get_name_for_status(link::STATE_CONNECTED));
    presenter.on_usb_state(link::STATE_CONNECTING);
    EXPECT_EQ(c.connection.label, "Connecting...");
    EXPECT_FALSE(c.connection.enabled);
    presenter.on_usb_state(link::STATE_CONNECTION_FAILED);
    EXPECT_EQ(c.connection.label, link::get_name_for_status(link::STATE_CONNECTION_FAILED));
    EXPECT_EQ(c.connection.icon, "icons8_disconnected_50");
    // STATE_DEVICE_FOUND has no row, so the button keeps the failed label from the previous call.
    presenter.on_usb_state(link::STATE_DEVICE_FOUND);
    EXPECT_EQ(c.connection.label, link::get_name_for_status(link::STATE_CONNECTION_FAILED))
        << "codes outside the table leave the button";
}

TEST(ControllerPresenter, GaugeRangeOnlyGrowsAndStopsAtTheClose) {
    RecordingController c;
    ControllerPresenter presenter(c, c);
    for (int pending : {500, 2000, 100})
        presenter.on_buffer(pending);
    using Row = std::array<std::int64_t, 3>;
    // The middle column keeps the largest count seen: 500, then 2000, then still 2000 when 100
    // arrives, while the outer columns follow each count.
    EXPECT_EQ(c.buffer, (std::vector<Row>{{500, 500, 500}, {2000, 2000, 2000}, {100, 2000, 100}}));
    // After close_begun further buffer updates are dropped, so the record stays at three rows.
    presenter.close_begun();
    presenter.on_buffer(5);
    EXPECT_EQ(c.buffer.size(), 3u);
}

TEST(ControllerPresenter, StatusPayloadsOfEveryShape) {
    RecordingController c;
    ControllerPresenter presenter(c, c);
    // A single integer payload is shown as board text, shows no bytes, and still refreshes the
    // counters from the host.
    const std::vector<Value> plotter = {Value(std::int64_t{600})};
    presenter.on_status(plotter);
    EXPECT_EQ(c.description, "board 600");
    EXPECT_FALSE(c.bytes);
    EXPECT_EQ(c.counters, (std::pair<std::int64_t, std::int64_t>{7, 1}));

    // A six-byte payload shows all six bytes, and its description is taken from the second byte,
    // 206.
    const std::vector<Value> board = {Value(Bytes{255, 206, 0, 0, 0, 0})};
    presenter.on_status(board);
    EXPECT_EQ(c.bytes, (std::array<int, 6>{255, 206, 0, 0, 0, 0}));
    EXPECT_EQ(c.description, "board 206");

    c.bytes.reset();
    // A payload of any other shape shows no bytes.
    const std::vector<Value> odd = {Value(std::string("x"))};
    presenter.on_status(odd);
    EXPECT_FALSE(c.bytes);

    presenter.on_packet(Value(Bytes{'I', 'N', ';'}));
    EXPECT_EQ(c.packet, "IN;");
    // 0xff cannot start a UTF-8 sequence, so it appears as U+FFFD (EF BF BD) followed by the valid
    // 'A'.
    presenter.on_packet(Value(Bytes{0xff, 'A'}));
    EXPECT_EQ(c.packet, "\xEF\xBF\xBD"
                        "A")
        << "bytes that are not UTF-8 are shown safely";
}

} // namespace
} // namespace vantrel::gui
