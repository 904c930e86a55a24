// The LHYMICRO-GL controller over a scripted USB bus: frames, the status loop's outcomes,
// mock mode, refusals and transfer failures that end a job with its message.
#include "devices/laser/ch341_packet.h"
#include "devices/laser/lhymicro_interpreter.h"
#include "devices/laser/lhystudio_controller.h"
#include "devices/laser/lhystudios_device.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/fake_usb_backend.h"
#include "kernel/channels.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "planning/plot_objects.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::laser {
namespace {

using testing::FakeChip;
using testing::FakeUsbBackend;

// The 32-byte frames the fake received: each libusb write of a frame is 0xA6 + 31 bytes,
// then 0xA6 + 1 byte.
std::vector<std::vector<std::uint8_t>> frames(const FakeUsbBackend& usb) {
    // Rebuilds whole frames from the fake's write log. Each write loses its first byte and the
    // rest is appended; once 32 or more bytes have gathered they are emitted as one frame. A
    // 31-byte write leaves 31 bytes and the next 1-byte write makes 32. A trailing piece under 32
    // bytes is never returned.
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> current;
    for (const auto& w : usb.writes()) {
        current.insert(current.end(), w.begin() + 1, w.end());
        if (current.size() >= 32) {
            out.push_back(current);
            current.clear();
        }
    }
    return out;
}

class ControllerTest : public ::testing::Test {
protected:
    // Fills what the caller left unset: the fixture's fake bus, seed 7 so mock rejections repeat
    // from run to run, and a vendor loader that yields no API. The sleep hook is always replaced,
    // even if one was given. It then builds a kernel with a Spooler, registers a factory for the
    // device, opens instance "1", attaches the two log captures and finds the controller
    // registered as module "pipe".
    void open(LhystudioOptions options = {}) {
        if (!options.backend)
            options.backend = &usb;
        // The sender thread calls this, so the recorded waits are guarded by sleeps_mutex. Nothing
        // really sleeps, which keeps the retry and busy waits instant.
        options.sleep_hook = [this](double seconds) {
            {
                std::lock_guard lock(sleeps_mutex);
                sleeps.push_back(seconds);
            }
            if (on_sleep)
                on_sleep();
        };
        if (!options.seed)
            options.seed = 7;
        // With no vendor API, the no-chip test expects "No Windll interfacing. Skipping." once for
        // each refusal.
        options.vendor = [] { return std::optional<VendorCH341Api>(); };
        kernel = std::make_shared<Device>();
        kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
        ClassEntry entry;
        entry.class_name = "LhystudiosDevice";
        // The options are captured by value, so every open of the device gets the same backend
        // pointer, hook and seed.
        entry.factory = [options](Device& opener, const OpenArgs&) {
            return std::static_pointer_cast<Object>(
                std::make_shared<LhystudiosDevice>(&opener, 1, nullptr, options));
        };
        kernel->register_device("lhystudios", entry);
        device = kernel->device_instance_open("lhystudios", "1");
        // The USB log is watched on the device's channels and the console on the kernel's.
        for (const char* name : {"usb", "console"}) {
            auto& capture = name == std::string("usb") ? usb_lines : console_lines;
            auto& hub = name == std::string("usb") ? device->channels() : kernel->channels();
            hub.add_watcher(name, capture.watcher());
        }
        controller = device->find_as<LhystudioController>("module", "pipe");
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        if (device)
            testing::close_device(*kernel, *device);
    }
    // Waits (at most 10 s) until the sender has stopped.
    bool sender_done() {
        // The budget is 2000 polls 5 ms apart, about 10 s.
        for (int i = 0; i < 2000 && controller->is_sender_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !controller->is_sender_running();
    }
    // The same 10 s budget as sender_done. The final check is returned, so a condition that turns
    // true on the last poll still passes.
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }
    // Writes the bytes, then the two-byte line that must make the sender stop; the test fails if
    // it is still running after 10 s.
    void quit_after(std::string_view bytes) {
        controller->write(bytes);
        controller->write(std::string_view("\x18\n", 2));
        ASSERT_TRUE(sender_done());
    }

    FakeUsbBackend usb{{FakeChip{48, 1, 4}}};
    std::shared_ptr<Device> kernel;
    std::shared_ptr<Device> device;
    std::shared_ptr<LhystudioController> controller;
    CaptureWatcher usb_lines;
    CaptureWatcher console_lines;
    std::mutex sleeps_mutex;
    std::vector<double> sleeps; // the waits the sender asked for
    std::function<void()> on_sleep; // runs in every wait of the sender; set before open()
};

// The 11 bytes of the line are padded with 19 'F' to a 30-byte packet. The frame is the 0x00 lead
// byte, the packet and the CRC 0xEE, 32 bytes in all. The newline sends nothing, and the stop line
// adds no frame.
TEST_F(ControllerTest, ALineBecomesOneFrameWithItsCrc) {
    open();
    quit_after("IB100L|eS1P\n");
    const auto got = frames(usb);
    ASSERT_EQ(got.size(), 1u);
    std::vector<std::uint8_t> expected{0x00};
    const std::string packet = "IB100L|eS1P" + std::string(19, 'F');
    expected.insert(expected.end(), packet.begin(), packet.end());
    expected.push_back(0xEE);
    EXPECT_EQ(got[0], expected);
    EXPECT_EQ(controller->packet_count(), 1);
}

// One scripted status sequence with the frames the fake must receive and the two counters expected
// at the end.
struct PassCase {
    const char* name;
    std::vector<std::uint8_t> statuses; // after the one poll before the first packet
    std::size_t frames;
    std::int64_t packets;
    std::int64_t rejected;
};

class ControllerPass : public ControllerTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ControllerPass, Outcome) {
    const PassCase& c = GetParam();
    // The leading OK answers the poll made before the first packet; the case's own statuses follow
    // it.
    std::vector<std::uint8_t> script{link::STATUS_OK};
    script.insert(script.end(), c.statuses.begin(), c.statuses.end());
    usb.script_status(script);
    open();
    quit_after("IPP\n");
    const auto got = frames(usb);
    EXPECT_EQ(got.size(), c.frames);
    for (const auto& f : got)
        EXPECT_EQ(f, got[0]) << "a resent packet is the same frame";
    EXPECT_EQ(controller->packet_count(), c.packets);
    EXPECT_EQ(controller->rejected_count(), c.rejected);
    EXPECT_EQ(controller->failures(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ControllerPass,
    ::testing::Values(
        PassCase{"Ok", {link::STATUS_OK}, 1, 1, 0},
        PassCase{"BusyThenOk",
                 {link::STATUS_BUSY, link::STATUS_BUSY, link::STATUS_BUSY, link::STATUS_OK},
                 1,
                 1,
                 0},
        PassCase{"RejectedIsSentAgain", {link::STATUS_ERROR, link::STATUS_OK}, 2, 1, 1},
        // No answer at all is a lost connection: closed, opened again, and the
        // same packet sent once more.
        PassCase{"NoAnswerReopensAndResends",
                 [] {
                     // Three hundred zero statuses are three hundred failed reads. The two OKs
                     // after them let the reopened link take the resent packet, giving two frames
                     // but only one counted packet.
                     std::vector<std::uint8_t> v(300, 0);
                     v.insert(v.end(), {link::STATUS_OK, link::STATUS_OK});
                     return v;
                 }(),
                 2, 1, 0},
        PassCase{"LowPowerCountsAsSentAfter300Polls",
                 std::vector<std::uint8_t>(300, link::STATUS_POWER), 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The first OK answers the poll before the packet and the second accepts it. The finish wait then
// polls through BUSY, OK and BUSY, and it ends only on FINISH.
TEST_F(ControllerTest, WaitFinishedPollsUntilTheBoardSaysFinish) {
    usb.script_status({link::STATUS_OK, link::STATUS_OK, link::STATUS_BUSY, link::STATUS_OK,
                       link::STATUS_BUSY, link::STATUS_FINISH});
    open();
    quit_after("FNSE-\n");
    ASSERT_EQ(frames(usb).size(), 1u);
    // Byte 0 is the lead 0x00, so byte 1 is the packet's first character.
    EXPECT_EQ(frames(usb)[0][1], 'F');
    EXPECT_EQ(usb.statuses_left(), 0u) << "the wait ended before the board finished";
}

// Twenty bytes are fewer than one 30-byte packet, so a pass finds nothing to send and the bytes
// stay buffered. abort_queue then empties the buffer, and the stop line sends no frame.
TEST_F(ControllerTest, APartPacketIsHeldAndTheQuitLineWritesNothing) {
    open();
    controller->write(std::string(20, 'B'));
    EXPECT_EQ(controller->process_queue(), LhystudioController::PassResult::Empty);
    EXPECT_TRUE(frames(usb).empty());
    EXPECT_EQ(controller->length(), 20u);
    controller->abort_queue();
    controller->write(std::string_view("\x18\n", 2));
    ASSERT_TRUE(sender_done());
    EXPECT_TRUE(frames(usb).empty());
}

// Mock mode is switched on through the device attribute after opening. Each of the 1200 lines
// fills one packet, and no libusb write happens.
TEST_F(ControllerTest, MockModeSendsNothingAndCountsEveryLine) {
    open();
    device->set_attr("mock", Value(true));
    std::string job;
    for (int i = 0; i < 1200; ++i)
        job += "IB100L|eS1P\n";
    quit_after(job);
    EXPECT_TRUE(usb.writes().empty());
    EXPECT_EQ(controller->packet_count(), 1200);
    // Seeded: about one packet in 501 is rejected, and each is sent again.
    EXPECT_GE(controller->rejected_count(), 1);
    // At about one in 501, 1200 packets give about 2.4 rejections; the fixed seed keeps the count
    // inside this band.
    EXPECT_LE(controller->rejected_count(), 8);
}

// The empty bus has no chip, so each connection attempt is refused. With the default max_attempts
// of 5, the sender gives up after five refusals, each followed by a 3-second wait, and counts one
// failure.
TEST_F(ControllerTest, NoChipIsRefusedFiveTimesThenTheJobFails) {
    FakeUsbBackend empty;
    LhystudioOptions options;
    options.backend = &empty;
    open(options);
    controller->write(std::string_view("IPP\n"));
    ASSERT_TRUE(sender_done());
    EXPECT_EQ(controller->failures(), 1u);
    const auto lines = usb_lines.lines();
    auto count = [&](const std::string& text) {
        return std::count(lines.begin(), lines.end(), text);
    };
    EXPECT_EQ(count("Devices Not Found."), 5);
    EXPECT_EQ(count("No Windll interfacing. Skipping."), 5);
    std::lock_guard lock(sleeps_mutex);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 3.0), 5) << "five refusals 3 s apart";
    ASSERT_FALSE(console_lines.lines().empty());
    EXPECT_NE(console_lines.lines().back().find("Job failed: no LHYMICRO-GL board"),
              std::string::npos);
}

// The fault is applied to the bus after the first packet is through, and the job's failure line
// must contain the given words.
struct LossCase {
    const char* name;
    std::function<void(FakeUsbBackend&)> fault;
    const char* words;
};

class ControllerLoss : public ControllerTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ControllerLoss, EndsTheJobWithAMessageNamingTheChip) {
    open();
    controller->write(std::string_view("IB100L|eS1P\n"));
    // One packet is waited for first, so the link is known to work before the fault.
    ASSERT_TRUE(until([&] { return controller->packet_count() == 1; }));
    GetParam().fault(usb);
    std::string rest;
    for (int i = 0; i < 40; ++i)
        rest += "IB100L|eS1P\n";
    controller->write(rest);
    ASSERT_TRUE(sender_done());
    EXPECT_EQ(controller->failures(), 1u);
    // After giving up, the forty queued lines must be dropped and not left waiting for a board
    // that is gone.
    EXPECT_EQ(controller->length(), 0u) << "the rest is dropped, not left to hang";
    ASSERT_FALSE(console_lines.lines().empty());
    const std::string line = console_lines.lines().back();
    EXPECT_NE(line.find("Job failed"), std::string::npos) << line;
    EXPECT_NE(line.find("bus 1, address 4"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().words), std::string::npos) << line;
}

// A 12-byte short write is checked against the 32-byte frame size in the message.
INSTANTIATE_TEST_SUITE_P(
    Faults, ControllerLoss,
    ::testing::Values(LossCase{"Unplugged", [](auto& u) { u.unplug_after_writes(1); }, "unplugged"},
                      LossCase{"Stall", [](auto& u) { u.fail("write", UsbStatus::Pipe); }, "stalled"},
                      LossCase{"ShortWrite", [](auto& u) { u.set_short_write(12); },
                               "12 of 32 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plot is run in mock mode so that only the controller's counters and queue show progress.
TEST_F(ControllerTest, ResetFromAnotherThreadEndsAPlotInMidJob) {
    open();
    device->set_attr("mock", Value(true));
    auto interp = std::dynamic_pointer_cast<LhymicroInterpreter>(interpreter_of(*device));
    ASSERT_NE(interp, nullptr);
    geom::Path zigzag;
    zigzag.move_to({0, 0});
    for (int i = 1; i <= 2000; ++i)
        zigzag.line_to({(i % 2) * 500.0, i * 3.0});
    spooler_of(*device)->job(Command(
        COMMAND_PLOT, {Value(ObjectPtr(std::make_shared<planning::PlotPath>(std::move(zigzag))))}));
    device->boot();
    // More than five packets prove the plot is in progress before the reset.
    ASSERT_TRUE(until([&] { return controller->packet_count() > 5; }));
    // The GUI's reset, on this thread, while the scheduler thread steps the plot.
    interp->reset();
    EXPECT_EQ(interp->mode.load(), INTERPRETER_STATE_RAPID);
    // The scheduler drops the plot at its next step, and what it wrote meanwhile: the packets
    // stop and nothing of the job is left queued for the next one.
    std::int64_t before = -1;
    // Each round reads the packet count, sleeps 100 ms and passes only when the count equals the
    // previous round's and nothing is queued. Starting from -1 means the first round cannot pass.
    // With the 5 ms gap, the budget is about 2000 × 105 ms.
    ASSERT_TRUE(until([&] {
        const std::int64_t now = controller->packet_count();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool still = now == before && controller->length() == 0;
        before = now;
        return still;
    }));
    EXPECT_TRUE(spooler_of(*device)->empty());
}

// Two realtime controls made back to back, while the sender is held in a wait, reach the board
// in the order they were made: a pause and then a resume leave the job flowing; a resume and
// then a pause hold it.
struct RealtimeOrderCase {
    const char* name;
    const char* first;
    const char* second;
    bool job_sent;
};

class RealtimeOrder : public ControllerTest,
                      public ::testing::WithParamInterface<RealtimeOrderCase> {};

// The Gate lives behind a shared_ptr because the sender may still call the hook after the test
// body ends. Only the first wait blocks, since exchange gives true once, so set_value runs exactly
// once.
TEST_P(RealtimeOrder, ControlsReachTheBoardInTheOrderMade) {
    const RealtimeOrderCase& c = GetParam();
    // Shared with the sender, which may still wait after the test's body has ended.
    struct Gate {
        std::promise<void> entered;
        std::promise<void> go;
        std::shared_future<void> released = go.get_future().share();
        std::atomic<bool> first_wait{true};
    };
    auto gate = std::make_shared<Gate>();
    std::future<void> entered = gate->entered.get_future();
    on_sleep = [gate] {
        if (gate->first_wait.exchange(false)) {
            gate->entered.set_value();
            gate->released.wait();
        }
    };
    // The board is busy at the first poll: the sender waits before the job's first packet.
    usb.script_status({link::STATUS_BUSY});
    open();
    controller->write(std::string_view("IB100L|eS1P\n"));
    // Returns once the sender is parked in its first wait. Both controls and the second job line
    // are then made while it is held there, and only after that is it released.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    device->execute(c.first);
    device->execute(c.second);
    controller->write(std::string_view("IB200L|eS1P\n"));
    gate->go.set_value();
    // The expected packet is padded to 30 bytes in the same way as in the first test.
    const std::string job_packet = "IB200L|eS1P" + std::string(19, 'F');
    auto job_arrived = [&] {
        // Drops the lead byte and the CRC so that only the packet is compared.
        for (const auto& f : frames(usb))
            if (std::string(f.begin() + 1, f.end() - 1) == job_packet)
                return true;
        return false;
    };
    if (c.job_sent) {
        EXPECT_TRUE(until(job_arrived));
        EXPECT_FALSE(link::is_held(controller->state.load()));
    } else {
        // Both realtime packets go out; the job's packet never does while the board is held.
        EXPECT_TRUE(until([&] { return frames(usb).size() >= 3; }));
        EXPECT_TRUE(until([&] { return controller->state.load() == STATE_BUSY; }));
        EXPECT_FALSE(job_arrived());
    }
}

INSTANTIATE_TEST_SUITE_P(BackToBack, RealtimeOrder,
                         ::testing::Values(RealtimeOrderCase{"PauseThenResume", "Realtime Pause",
                                                             "Realtime Resume", true},
                                           RealtimeOrderCase{"ResumeThenPause", "Realtime Resume",
                                                             "Realtime Pause", false},
                                           RealtimeOrderCase{"ToggleTwice", "Realtime Pause_Resume",
                                                             "Realtime Pause_Resume", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown code is written as UNK and its lowercase hex; 171 is 0xab.
TEST(LhystudioStatus, CodeStrings) {
    EXPECT_EQ(get_code_string_from_code(206), "OK");
    EXPECT_EQ(get_code_string_from_code(0), "USB Failed");
    EXPECT_EQ(get_code_string_from_code(171), "UNK ab");
}

// The refusal from opening the driver is expected to reach whoever ran Connect_USB as
// ConnectionRefused, with the reason also in the USB log.
TEST_F(ControllerTest, ARefusedConnectionReachesTheCallerOfConnect) {
    FakeUsbBackend empty_bus;
    LhystudioOptions options;
    options.backend = &empty_bus;
    open(options);
    EXPECT_THROW(device->execute("Connect_USB"), link::ConnectionRefused);
    EXPECT_FALSE(usb_lines.lines().empty()) << "the USB log says why";
}

} // namespace
} // namespace vantrel::laser
