// The plotter controller against a scripted serial backend: framing on the wire, pause,
// abort, markers, refusals and failing writes, port changes and bounded stops.
#include "devices/link/line_progress.h"
#include "devices/link/testing/serial_fake_backend.h"
#include "devices/link/usb_backend.h"
#include "devices/plotter/plotter_controller.h"
#include "kernel/device.h"
#include "kernel/state.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/signal_capture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace vantrel::plotter {
namespace {

using namespace std::chrono_literals;
using vantrel::testing::eventually;

const std::string square_hpgl = "IN;PA;PU0,0;PD0,0,0,0,0,2000,0,2014,14,2000,2000,2000,2014,2000,"
                                "2000,1985,2000,-15,1985,0,0,0,-38,0;PU-38,0;PU0,0;!PG;";

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        // Every record is made before the sender runs: the backend's table is not locked, so
        // the test thread must only read it while the sender makes ports.
        records[port] = backend.record(port);
        records["/dev/fake-other"] = backend.record("/dev/fake-other");
        kernel->add_watcher("console", console.watcher());
        open_controller();
    }
    // The controller on the fake backend; with a hook, it replaces every wait of the sender.
    void open_controller(std::function<void(double)> sleep_hook = {}, double line_rate = 960) {
        if (controller) {
            controller->stop();
            kernel->close("module", "pipe");
        }
        ClassEntry entry = class_entry<PlotterController>("LhystudioController");
        entry.factory = [this, sleep_hook, line_rate](Device&, const OpenArgs&) {
            return std::make_shared<PlotterController>(
                ControllerOptions{&backend, 5, sleep_hook, line_rate});
        };
        controller = std::dynamic_pointer_cast<PlotterController>(
            kernel->open_class("module", "LhystudioController", entry, {}, OpenOptions{"pipe", {}}));
        controller->use_port(port);
    }
    ~ControllerTest() override {
        controller->stop();
        kernel->close("module", "pipe");
        ThreadRegistry::instance().wait_all();
    }

    std::shared_ptr<link::testing::FakePortRecord> record() { return records.at(port); }
    std::string wire() {
        auto record = this->record();
        std::lock_guard lock(record->mutex);
        return record->written;
    }
    std::vector<std::string> packets() const {
        std::vector<std::string> chunks;
        for (const auto& values : signals.of("pipe;packet_text")) {
            const Bytes& b = values.at(0).as_bytes();
            chunks.emplace_back(b.begin(), b.end());
        }
        return chunks;
    }
    bool state_is(int s) const { return controller->controller_state() == s; }
    // The figures of every `pipe;progress` signal, oldest first.
    std::vector<link::JobFigures> progress_said() const {
        std::vector<link::JobFigures> said;
        for (const auto& values : signals.of(link::PROGRESS_SIGNAL))
            if (auto figures = link::progress_figures(values))
                said.push_back(*figures);
        return said;
    }

    // Sleeps of the sender, in seconds asked for; each takes a moment of real time so that an
    // idle sender does not spin.
    void record_sleeps() {
        open_controller([this](double seconds) {
            {
                std::lock_guard lock(sleeps_mutex);
                sleeps.push_back(seconds);
            }
            std::this_thread::sleep_for(1ms);
        });
    }
    int sleeps_of(double seconds) {
        std::lock_guard lock(sleeps_mutex);
        return static_cast<int>(std::count(sleeps.begin(), sleeps.end(), seconds));
    }

    std::string port = "/dev/fake-plotter";
    link::testing::FakeSerialBackend backend;
    std::map<std::string, std::shared_ptr<link::testing::FakePortRecord>> records;
    std::shared_ptr<Device> kernel = std::make_shared<Device>();
    vantrel::testing::SignalCapture signals{*kernel};
    CaptureWatcher console;
    std::shared_ptr<PlotterController> controller;
    std::mutex sleeps_mutex;
    std::vector<double> sleeps;
};

TEST_F(ControllerTest, QueuedSquareGoesOutInThirtiesUnpaddedAndWholeOnTheWire) {
    controller->pause(); // the sender runs but sends nothing: the whole job is queued first
    controller->write(square_hpgl);
    EXPECT_EQ(controller->length(), square_hpgl.size());
    controller->resume();
    ASSERT_TRUE(eventually([&] { return wire().size() >= square_hpgl.size(); }));
    EXPECT_EQ(wire(), square_hpgl);
    // A chunk is announced after it is written: the wire may hold the last one first.
    EXPECT_TRUE(eventually([&] { return packets().size() >= 4; }));
    EXPECT_EQ(packets(),
              (std::vector<std::string>{square_hpgl.substr(0, 30), square_hpgl.substr(30, 30),
                                        square_hpgl.substr(60, 30), square_hpgl.substr(90)}));
    ASSERT_TRUE(eventually([&] { return controller->length() == 0; }));
    EXPECT_EQ(kernel->get_attr("packet_count"), Value(4));
}

TEST_F(ControllerTest, PausedQueueWaitsWhileRealtimeBytesGoFirst) {
    controller->pause();
    ASSERT_TRUE(state_is(STATE_PAUSE));
    const std::string job = square_hpgl + square_hpgl;
    controller->write(job);
    controller->realtime_write("RT");
    ASSERT_TRUE(eventually([&] { return wire() == "RT"; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(wire(), "RT") << "queued bytes went out while paused";
    EXPECT_TRUE(state_is(STATE_PAUSE));

    controller->resume();
    ASSERT_TRUE(eventually([&] { return wire().size() >= job.size() + 2; }));
    EXPECT_EQ(wire(), "RT" + job);
}

TEST_F(ControllerTest, PendingSnapshotCopiesWhatIsStillToGoOut) {
    controller->pause();
    const std::string job = square_hpgl + square_hpgl;
    controller->write(job);
    std::this_thread::sleep_for(100ms);
    auto pending = controller->pending_snapshot();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->size(), controller->length());
    EXPECT_EQ(wire() + *pending, job) << "sent and pending together are the job, in order";
    controller->resume();
    ASSERT_TRUE(eventually([&] { return controller->length() == 0; }));
    EXPECT_EQ(controller->pending_snapshot(), std::string());
}

TEST_F(ControllerTest, AbortDropsTheOldJobAndTheNextWriteSendsOnlyTheNew) {
    controller->pause();
    controller->write("OLD-JOB-BYTES;");
    controller->abort();
    EXPECT_EQ(controller->length(), 0u);
    ASSERT_TRUE(eventually([&] { return !controller->is_sender_running(); }));
    EXPECT_TRUE(state_is(STATE_END));
    controller->write("NEW;");
    ASSERT_TRUE(eventually([&] { return wire() == "NEW;"; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(wire(), "NEW;");
}

TEST_F(ControllerTest, AbortMarkerEndsTheQueueAfterItsChunk) {
    controller->pause();
    controller->write("AB*\nLATER;");
    controller->resume();
    ASSERT_TRUE(eventually([&] { return !controller->is_sender_running(); }));
    EXPECT_EQ(wire(), "AB");
    EXPECT_EQ(controller->length(), 0u);
}

TEST_F(ControllerTest, WaitMarkerHoldsUntilWaitAbortThenRestoresTheState) {
    controller->write("AB-\n");
    ASSERT_TRUE(eventually([&] { return state_is(STATE_WAIT); }));
    EXPECT_EQ(wire(), "AB");
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(state_is(STATE_WAIT));
    // Paced polls, not a spin: 200 ms of waiting is a handful of passes.
    EXPECT_LT(signals.of("pipe;wait").size(), 20u);
    kernel->execute("Wait Abort");
    ASSERT_TRUE(eventually([&] { return !state_is(STATE_WAIT); }));
    EXPECT_TRUE(eventually([&] { return state_is(STATE_ACTIVE) || state_is(STATE_IDLE); }));
}

TEST_F(ControllerTest, BusyMarkerIsActedOnOnceSoARealtimeResumeLetsTheQueueGo) {
    open_controller({}, 0); // a line with no speed of its own is never busy carrying bytes
    controller->write("!\nDATA;");
    ASSERT_TRUE(eventually([&] { return state_is(STATE_BUSY); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(wire(), "");
    controller->realtime_write("&\n");
    ASSERT_TRUE(eventually([&] { return wire() == "DATA;"; }));
    EXPECT_FALSE(state_is(STATE_BUSY));
}

// A pty takes a small job into buffers no one can see, and the plotter behind it is still
// receiving: the sender is busy, not idle, until the line can have carried the job, and says
// how far it has got while it runs.
TEST_F(ControllerTest, TheSenderIsBusyUntilTheLineHasCarriedTheJobAndSaysHowFarItGot) {
    open_controller({}, 2000);
    const std::string job(1600, 'x'); // 0.8 s at 2000 B/s
    controller->write(job);
    ASSERT_TRUE(eventually([&] { return wire().size() == job.size(); }));
    ASSERT_TRUE(eventually([&] { return state_is(STATE_BUSY); }));
    EXPECT_TRUE(eventually(
        [&] { return signals.last("pipe;thread") == std::vector<Value>{Value(STATE_BUSY)}; }));
    ASSERT_TRUE(eventually([&] { return state_is(STATE_IDLE); }));
    const auto said = progress_said();
    ASSERT_FALSE(said.empty());
    std::size_t while_running = 0;
    for (std::size_t i = 0; i + 1 < said.size(); ++i) {
        EXPECT_TRUE(said[i].running);
        EXPECT_EQ(said[i].total, job.size());
        EXPECT_LT(said[i].sent, job.size());
        if (i > 0) {
            EXPECT_GE(said[i].sent, said[i - 1].sent);
        }
        ++while_running;
    }
    // A fifth of a second apart at most a quarter second late: more than one in 0.8 s.
    EXPECT_GE(while_running, 2u);
    EXPECT_FALSE(said.back().running);
    EXPECT_EQ(said.back().sent, job.size());
}

TEST_F(ControllerTest, APortThatCountsWhatItHoldsKeepsTheSenderBusyUntilItHasLetGo) {
    open_controller({}, 0);
    {
        std::lock_guard lock(record()->mutex);
        record()->output_waiting = 300;
    }
    controller->write(std::string(1000, 'y'));
    ASSERT_TRUE(eventually([&] { return state_is(STATE_BUSY); }));
    ASSERT_TRUE(eventually([&] {
        const auto said = progress_said();
        return !said.empty() && said.back().sent == 700;
    }));
    EXPECT_TRUE(state_is(STATE_BUSY));
    {
        std::lock_guard lock(record()->mutex);
        record()->output_waiting = 0;
    }
    ASSERT_TRUE(eventually([&] { return state_is(STATE_IDLE); }));
    EXPECT_EQ(progress_said().back().sent, 1000u);
    EXPECT_FALSE(progress_said().back().running);
}

// Busy because the line still carries the job holds nothing back: more bytes go, a pause
// pauses, and a stop sends the rest rather than cancelling as it does a held sender.
TEST_F(ControllerTest, ALineBusySenderSendsMorePausesAndStopsWithNothingLost) {
    open_controller({}, 500);
    controller->write(std::string(500, 'a'));
    ASSERT_TRUE(eventually([&] { return state_is(STATE_BUSY); }));
    controller->write("MORE;");
    ASSERT_TRUE(eventually([&] { return wire().size() == 505; }));
    controller->pause();
    EXPECT_TRUE(state_is(STATE_PAUSE));
    controller->write("HELD;");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(wire().size(), 505u);
    controller->resume();
    ASSERT_TRUE(eventually([&] { return wire().size() == 510; }));
    ASSERT_TRUE(eventually([&] { return state_is(STATE_BUSY); }));
    controller->stop();
    EXPECT_EQ(wire(), std::string(500, 'a') + "MORE;HELD;");
    EXPECT_EQ(controller->failures(), 0u);
    for (const auto& line : console.lines())
        EXPECT_EQ(line.find("Job failed"), std::string::npos) << line;
}

// The plotter reads a byte stream: a command line is not padded to a packet, so the wire holds
// the job's bytes and nothing after them, whichever chunk the quit sequence falls into.
TEST_F(ControllerTest, QuitSequenceBehindDataAddsNothingToTheWireAndEndsTheSender) {
    controller->pause();
    controller->write(square_hpgl);
    controller->write(std::string_view("\x18\n", 2));
    controller->resume();
    ASSERT_TRUE(eventually([&] { return !controller->is_sender_running(); }));
    EXPECT_EQ(wire(), square_hpgl);
    EXPECT_TRUE(state_is(STATE_END));
}

TEST_F(ControllerTest, NoPortGivesUpAfterFiveRefusalsAndFailsTheJob) {
    port = "COM9";
    record_sleeps();
    controller->write(square_hpgl);
    ASSERT_TRUE(eventually([&] { return !controller->is_sender_running(); }));
    EXPECT_EQ(sleeps_of(3.0), 5);
    ASSERT_EQ(signals.of("pipe;error").size(), 1u);
    EXPECT_EQ(signals.of("pipe;error")[0], std::vector<Value>{Value(5)});
    EXPECT_TRUE(state_is(STATE_END));
    EXPECT_EQ(controller->failures(), 1u);
    // The job is failed, not left to block an interpreter holding on the pending bytes.
    EXPECT_EQ(controller->length(), 0u);
    ASSERT_FALSE(console.lines().empty());
    EXPECT_NE(console.lines().back().find("\"COM9\""), std::string::npos);
    EXPECT_NE(console.lines().back().find("118 bytes"), std::string::npos);

    // The next write tries again with a new sender, which gives up in its turn.
    controller->write("X");
    EXPECT_TRUE(eventually([&] { return controller->failures() == 2; }));
}

TEST_F(ControllerTest, FailingWritesAreConnectionErrorsNeverSent) {
    {
        std::lock_guard lock(record()->mutex);
        record()->write_status = link::WriteResult::Status::Failed;
    }
    record_sleeps();
    controller->write("PU0,0;");
    ASSERT_TRUE(eventually([&] { return !controller->is_sender_running(); }));
    EXPECT_EQ(sleeps_of(0.5), 5);
    EXPECT_EQ(signals.of("pipe;error").size(), 1u);
    EXPECT_EQ(kernel->get_attr("packet_count"), Value(0));
    EXPECT_TRUE(packets().empty());
    // Each error closed the port and the next pass opened it again.
    std::lock_guard lock(record()->mutex);
    EXPECT_GE(record()->closes, 5);
    EXPECT_EQ(controller->failures(), 1u);
}

TEST_F(ControllerTest, WriteThatRecoversSendsTheChunkOnce) {
    auto record = this->record();
    {
        std::lock_guard lock(record->mutex);
        record->write_status = link::WriteResult::Status::Failed;
    }
    open_controller([record](double seconds) {
        if (seconds == 0.5) { // the reconnect pause: the cable is back
            std::lock_guard lock(record->mutex);
            record->write_status = link::WriteResult::Status::Written;
        }
        std::this_thread::sleep_for(1ms);
    });
    controller->write("PU0,0;");
    ASSERT_TRUE(eventually([&] { return wire() == "PU0,0;"; }));
    EXPECT_TRUE(signals.of("pipe;error").empty());
}

// Part of a job has gone out when the port goes away; the port then comes back, as a replugged
// adapter or another device at the same path would. What the system held for the line is lost
// with the old opening, so the rest of the job must never follow through the new one: the job
// fails, and nothing more reaches the wire.
class LostMidJob : public ControllerTest {
protected:
    void SetUp() override {
        // An interpreter still holds more of the job.
        controller->set_rest_of_job([] { return true; });
        controller->write("PU0,0;");
        ASSERT_TRUE(eventually([&] { return wire() == "PU0,0;"; }));
    }
    void expect_failed_with_nothing_more_sent(std::string_view why = "went away during the job") {
        ASSERT_TRUE(eventually([&] { return controller->failures() == 1; }));
        // The interpreter counts the rest of the job and completes the line.
        controller->complete_failure(40);
        ASSERT_FALSE(console.lines().empty());
        EXPECT_NE(console.lines().back().find(why), std::string::npos) << console.lines().back();
        EXPECT_NE(console.lines().back().find("; 46 bytes were not sent."), std::string::npos)
            << console.lines().back();
        EXPECT_EQ(controller->length(), 0u);
        EXPECT_EQ(wire(), "PU0,0;");
    }
};

TEST_F(LostMidJob, AFailedWriteIsNotTriedAgainOnANewOpening) {
    auto record = this->record();
    {
        std::lock_guard lock(record->mutex);
        record->write_status = link::WriteResult::Status::Failed;
    }
    controller->write("PD1,1;");
    expect_failed_with_nothing_more_sent();
    std::lock_guard lock(record->mutex);
    EXPECT_EQ(record->opens, 1);
}

// A line that stops taking data mid-job has not gone away, and the user is told which of the
// two it was. The fake port times out at once, long before the sender's clock says the write
// timeout has passed: the port's verdict, not a second look at the clock, names the cause.
TEST_F(LostMidJob, AWriteThatTimesOutFailsTheJobAsAStall) {
    auto record = this->record();
    {
        std::lock_guard lock(record->mutex);
        record->write_status = link::WriteResult::Status::TimedOut;
    }
    controller->write("PD1,1;");
    expect_failed_with_nothing_more_sent("took no data for ");
}

TEST_F(LostMidJob, APortOpenedAgainBetweenChunksTakesNoMoreOfTheJob) {
    controller->pause();
    auto record = this->record();
    {
        // The reader sees the line drop; the port then comes back sound, and the user's
        // Connect opens it afresh (asked until the failure has reached the adapter).
        std::lock_guard lock(record->mutex);
        record->fail_reads = true;
        record->changed.notify_all();
    }
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(record->mutex);
        return record->reads_failed > 0;
    }));
    {
        std::lock_guard lock(record->mutex);
        record->fail_reads = false;
    }
    ASSERT_TRUE(eventually([&] {
        kernel->execute("Connect_USB");
        std::lock_guard lock(record->mutex);
        return record->opens == 2;
    }));
    controller->write("PD1,1;");
    controller->resume();
    expect_failed_with_nothing_more_sent();
}

TEST_F(ControllerTest, APortThatHangsUpWhileItDrainsFailsTheJob) {
    controller->write(square_hpgl);
    ASSERT_TRUE(eventually([&] { return controller->length() == 0; }));
    {
        // The system still holds 20 bytes when the far end hangs up and drops them.
        std::lock_guard lock(record()->mutex);
        record()->output_waiting = 20;
        record()->hung_up = true;
    }
    controller->stop();
    EXPECT_EQ(controller->failures(), 1u);
    ASSERT_FALSE(console.lines().empty());
    EXPECT_NE(console.lines().back().find("went away before the job had left the port; 20 bytes"),
              std::string::npos)
        << console.lines().back();
}

TEST_F(ControllerTest, PortHandedOverTakesEffectAtTheNextChunk) {
    controller->write("A;");
    ASSERT_TRUE(eventually([&] { return wire() == "A;"; }));
    port = "/dev/fake-other";
    controller->use_port(port);
    controller->write("B;");
    ASSERT_TRUE(eventually([&] { return wire() == "B;"; }));
}

TEST_F(ControllerTest, ConcurrentWritersShareOneSenderAndLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t)
        writers.emplace_back([this] {
            for (int i = 0; i < 50; ++i)
                controller->write("x;");
        });
    for (auto& w : writers)
        w.join();
    ASSERT_TRUE(eventually([&] { return wire().size() >= 600; }));
    const std::string all = wire();
    EXPECT_EQ(all.size(), 600u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 'x'), 300);
    EXPECT_LE(kernel->instance_names("thread").size(), 1u);
}

TEST_F(ControllerTest, StopWhilePausedReturnsSoonAndReportsTheUnsentBytes) {
    controller->pause();
    controller->write("PU0,0;PD10,10;");
    const auto t0 = std::chrono::steady_clock::now();
    controller->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_FALSE(controller->is_sender_running());
    EXPECT_EQ(controller->failures(), 1u);
    ASSERT_FALSE(console.lines().empty());
    EXPECT_NE(console.lines().back().find("14 bytes"), std::string::npos);
}

TEST_F(ControllerTest, StopAfterTheJobWentOutEndsQuietly) {
    controller->write(square_hpgl);
    ASSERT_TRUE(eventually([&] { return controller->length() == 0; }));
    controller->stop();
    EXPECT_FALSE(controller->is_sender_running());
    EXPECT_EQ(wire(), square_hpgl);
    EXPECT_EQ(controller->failures(), 0u);
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(ControllerTest, StateChangesAreSignalledAndTheControlsAreThere) {
    for (const char* name :
         {"Connect_USB", "Disconnect_USB", "Status Update", "Wait Abort", "Pause", "Resume"})
        EXPECT_NE(kernel->find("control", name), nullptr) << name;
    // reset() at initialize: the state twice.
    const auto thread_signals = signals.of("pipe;thread");
    ASSERT_GE(thread_signals.size(), 2u);
    EXPECT_EQ(thread_signals[0], std::vector<Value>{Value(STATE_INITIALIZE)});
    EXPECT_EQ(thread_signals[1], std::vector<Value>{Value(STATE_INITIALIZE)});
    kernel->execute("Connect_USB");
    EXPECT_EQ(signals.last("pipe;usb_state"), std::vector<Value>{Value(600)});
    EXPECT_EQ(signals.last("pipe;usb_state_text"), std::vector<Value>{Value("halvorn")});
    kernel->execute("Status Update");
    EXPECT_EQ(signals.last("pipe;status"), std::vector<Value>{Value(600)});
    kernel->execute("Disconnect_USB");
    EXPECT_EQ(signals.last("pipe;usb_state"), std::vector<Value>{Value(1500)});
    std::lock_guard lock(record()->mutex);
    EXPECT_FALSE(record()->open);
}

TEST_F(ControllerTest, ARefusedConnectionReachesTheCallerOfConnect) {
    {
        std::lock_guard lock(record()->mutex);
        record()->refuse_open = true;
    }
    EXPECT_THROW(kernel->execute("Connect_USB"), link::ConnectionRefused);
    {
        std::lock_guard lock(record()->mutex);
        record()->refuse_open = false;
    }
    EXPECT_NO_THROW(kernel->execute("Connect_USB"));
}

} // namespace
} // namespace vantrel::plotter
