// The controller over a socat pty pair with the production serial backend: the stand-in for a
// plotter on a cable. A far end that stops reading is the symptom of a plotter holding CTS.
#include "devices/link/testing/serial_socat_pair.h"
#include "devices/plotter/plotter_controller.h"
#include "kernel/device.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/signal_capture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::plotter {
namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr auto stop_bound = 4s; // sanitizers slow every step of the sender
#else
constexpr auto stop_bound = 2s;
#endif

// How long the far end may take nothing before the job fails; short, so the test is.
constexpr auto write_timeout = 1s;

const std::string square_hpgl = "IN;PA;PU0,0;PD0,0,0,0,0,2000,0,2014,14,2000,2000,2000,2014,2000,"
                                "2000,1985,2000,-15,1985,0,0,0,-38,0;PU-38,0;PU0,0;!PG;";

class ControllerPty : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pair.ok())
            GTEST_SKIP() << "socat is not installed";
        kernel->register_module("LhystudioController",
                                class_entry<PlotterController>("LhystudioController"));
        kernel->add_watcher("console", console.watcher());
        kernel->set_attr("write_timeout", Value(1.0));
        controller = std::dynamic_pointer_cast<PlotterController>(
            kernel->open("module", "LhystudioController", {}, OpenOptions{"pipe", {}}));
        controller->use_port(pair.host());
    }
    void TearDown() override {
        if (!controller)
            return;
        controller->stop();
        kernel->close("module", "pipe");
        ThreadRegistry::instance().wait_all();
    }

    link::testing::SocatPtyPair pair;
    std::shared_ptr<Device> kernel = std::make_shared<Device>();
    vantrel::testing::SignalCapture signals{*kernel};
    CaptureWatcher console;
    std::shared_ptr<PlotterController> controller;
};

TEST_F(ControllerPty, SquareArrivesByteExactInItsChunks) {
    controller->pause();
    controller->write(square_hpgl);
    controller->resume();
    EXPECT_EQ(pair.read_plotter(square_hpgl.size(), 5s), square_hpgl);
    // A chunk is announced after it is written: the plotter may read it first.
    EXPECT_TRUE(
        vantrel::testing::eventually([&] { return signals.of("pipe;packet_text").size() >= 4; }));
    std::vector<std::size_t> sizes;
    for (const auto& values : signals.of("pipe;packet_text"))
        sizes.push_back(values.at(0).as_bytes().size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{30, 30, 30, 28}));
    controller->stop();
    // The quit sequence found nothing before it: nothing more reaches the plotter.
    EXPECT_EQ(pair.read_plotter(1, 200ms), "");
}

TEST_F(ControllerPty, StopEndsWithinTheWriteTimeoutWhenThePlotterStopsReading) {
    // Far more than the pty holds: the writes back up as they do behind a held CTS line.
    const std::string job(512 * 1024, 'A');
    controller->write(job);
    // Until the system's buffers are full and the port takes nothing more.
    std::size_t left = controller->length();
    for (int quiet = 0, i = 0; quiet < 50 && i < 2000; ++i) {
        std::this_thread::sleep_for(10ms);
        const std::size_t now = controller->length();
        quiet = now == left ? quiet + 1 : 0;
        left = now;
    }
    const auto t0 = std::chrono::steady_clock::now();
    controller->stop();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, write_timeout + stop_bound);
    EXPECT_FALSE(controller->is_sender_running());
    EXPECT_EQ(controller->failures(), 1u);
    ASSERT_FALSE(console.lines().empty());
    EXPECT_NE(console.lines().back().find(pair.host()), std::string::npos);
}

// Pause and resume made back to back, before the job's bytes: a pause then a resume leaves the
// job flowing to the plotter; a resume then a pause holds it until the next resume.
TEST_F(ControllerPty, PauseAndResumeBackToBackActInTheOrderMade) {
    controller->pause();
    controller->resume();
    controller->write(square_hpgl);
    EXPECT_EQ(pair.read_plotter(square_hpgl.size(), 5s), square_hpgl);

    controller->resume();
    controller->pause();
    controller->write(square_hpgl);
    EXPECT_EQ(pair.read_plotter(1, 300ms), "") << "a held job reached the plotter";
    controller->resume();
    EXPECT_EQ(pair.read_plotter(square_hpgl.size(), 5s), square_hpgl);
}

// Realtime bytes written back to back reach the plotter in the order written, ahead of the job.
TEST_F(ControllerPty, RealtimeBytesArriveInTheOrderWritten) {
    controller->pause();
    controller->write(square_hpgl);
    controller->realtime_write(std::string_view("AAAA"));
    controller->realtime_write(std::string_view("BBBB"));
    EXPECT_EQ(pair.read_plotter(8, 5s), "AAAABBBB");
    controller->resume();
    EXPECT_EQ(pair.read_plotter(square_hpgl.size(), 5s), square_hpgl);
}

} // namespace
} // namespace vantrel::plotter
