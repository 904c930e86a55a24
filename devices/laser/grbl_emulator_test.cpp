// The GRBL emulator: what a sender's bytes are answered with and what they spool, first by
// direct writes and then through the socket server on 127.0.0.1.
#include "devices/laser/grbl_emulator.h"
#include "devices/laser/laser_server.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/loopback_client.h"
#include "kernel/device.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/idle_device.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantrel::laser {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

std::string repeated(std::string_view line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

std::size_t oks(std::string_view answers) {
    std::size_t n = 0;
    for (auto at = answers.find("ok\r\n"); at != std::string_view::npos;
         at = answers.find("ok\r\n", at + 1))
        ++n;
    return n;
}

class GrblEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = std::make_shared<Device>();
        register_laser_server(*kernel);
        register_grbl_emulator(*kernel);
        kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
        kernel->register_device("idle", class_entry<vantrel::testing::IdleDevice>("Idle"));
        OpenArgs args;
        args.keywords.set("uid", 1);
        device = kernel->device_instance_open("idle", "1", std::move(args));
        device->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
        emulator = device->using_as<GrblEmulator>("module", GrblEmulator::registry_name);
    }
    void TearDown() override {
        testing::close_device(*kernel, *device);
    }

    // Writes the bytes as one piece from a sender; gives what was answered.
    std::string send(std::string_view bytes) {
        std::string answer;
        emulator->write(bytes, [&](std::string_view text) { answer += text; }, {});
        return answer;
    }
    // The spooled commands, taken off the queue.
    Lines spooled() {
        Lines out;
        auto spooler = spooler_of(*device);
        while (auto job = spooler->try_pop())
            if (auto* command = dynamic_cast<const CommandJob*>(job.get()))
                out.push_back(command_text(command->command()));
        return out;
    }

    std::shared_ptr<Device> kernel;
    std::shared_ptr<Device> device;
    std::shared_ptr<GrblEmulator> emulator;
};

struct Exchange {
    const char* name;
    std::string input;
    std::string answer;
    Lines spool;
};

class GrblExchange : public GrblEmulatorTest, public ::testing::WithParamInterface<Exchange> {};

TEST_P(GrblExchange, AnswersAndSpools) {
    const auto& row = GetParam();
    EXPECT_EQ(send(row.input), row.answer);
    EXPECT_EQ(spooled(), row.spool);
}

const std::string idle_report = "<Idle|MPos:0.000000,0.000000,0.000000|FS:0.000000,0>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, GrblExchange,
    ::testing::Values(
        Exchange{"CutWithFeedAndPower",
                 "G21 G1 X10 Y5 F600 S0.5\n",
                 "ok\r\n",
                 {"COMMAND_SET_POWER(500.0)", "COMMAND_MODE_PROGRAM", "COMMAND_SET_SPEED(10.0)",
                  "COMMAND_CUT(393.701, 196.8505)"}},
        // A line naming one axis keeps the other where the last line left it.
        Exchange{"SingleAxisKeepsTheOther",
                 "G1 X10 Y5\nG1 X20\n",
                 "ok\r\nok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(393.701, 196.8505)",
                  "COMMAND_MODE_PROGRAM", "COMMAND_MOVE(787.402, 196.8505)"}},
        Exchange{"IncrementalMissingAxisIsZero",
                 "G91 G0 X1\n",
                 "ok\r\n",
                 {"COMMAND_SET_INCREMENTAL", "COMMAND_MODE_PROGRAM", "COMMAND_MOVE(39.3701, 0.0)"}},
        Exchange{"InchMode", "G20 G0 X1 Y2\n", "ok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(1000.0, 2000.0)"}},
        Exchange{"StatusAloneWaitsForTheLine", "?", idle_report, {}},
        Exchange{"StatusThenEmptyLine", "?\n", idle_report + "ok\r\n", {}},
        Exchange{"EndOfProgramStopsTheLine", "M2 G0 X5\n", "ok\r\n", {}},
        Exchange{"Backspace", "G0 X1\b2\n", "ok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(78.7402, 0.0)"}},
        Exchange{"AxisWithoutNumber", "G1 X- Y5\n", "ok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(0.0, 196.8505)"}},
        Exchange{"Comments", "G0 (X9) X1 ; Y7\n", "ok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(39.3701, 0.0)"}},
        Exchange{"UnknownSetting", "$99=1\n", "error:3\r\n", {}},
        Exchange{"OtherDollarCommand", "$G\n", "error:3\r\n", {}},
        Exchange{"WholeSettingGivenAFraction", "$1=2.5\n", "error:2\r\n", {}},
        Exchange{"Cat", "cat /etc/passwd\n", "error:2\r\n", {}},
        Exchange{"UnsupportedG", "G5\n", "error:20\r\n", {}},
        Exchange{"UnsupportedPlane", "G18\n", "error:2\r\n", {}},
        Exchange{"UnsupportedM", "M6\n", "error:20\r\n", {}},
        Exchange{"GWithoutNumber", "G\n", "error:2\r\n", {}},
        Exchange{"HugeNumber", "G1 X1" + std::string(400, '9') + "\n", "ok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(0.0, 0.0)"}},
        Exchange{"InvalidUtf8", "G0 X1\xff\n", "ok\r\n",
                 {"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(39.3701, 0.0)"}},
        Exchange{"Dwell", "G4 P500\n", "ok\r\n", {"COMMAND_MODE_RAPID", "COMMAND_WAIT(0.5)"}},
        Exchange{"Coolant", "M8\n", "ok\r\n", {"COMMAND_SIGNAL('coolant', True)"}},
        // A stored home is in the sender's units like any other position.
        Exchange{"HomeIsScaled", "G28.1 X10 Y0\nG28\n", "ok\r\nok\r\n",
                 {"COMMAND_MODE_RAPID", "COMMAND_HOME", "COMMAND_MOVE(393.701, 0.0)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrblEmulatorTest, SettingsListInTableOrderAndKeepChanges) {
    EXPECT_EQ(send("$1=30\n$11=0.5\n"), "ok\r\nok\r\n");
    std::string table = send("$$\n");
    EXPECT_TRUE(table.starts_with("$0=10\r\n$1=30\r\n$2=0\r\n")) << table;
    EXPECT_NE(table.find("$10=255\r\n$11=0.500\r\n$12=0.002\r\n"), std::string::npos);
    EXPECT_TRUE(table.ends_with("$131=200.000\r\n$132=200.000\r\nok\r\n")) << table;
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 35);
}

TEST_F(GrblEmulatorTest, LinesSplitAcrossWritesJoin) {
    EXPECT_EQ(send("G0 X"), "");
    EXPECT_EQ(send("1\r\n"), "ok\r\n");
    EXPECT_EQ(spooled(), (Lines{"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(39.3701, 0.0)"}));
}

// A sender faster than the machine is held back line by line at the spooler's bound: in the
// end every line is answered and spooled, and the queue never held more than the bound and
// one line's jobs.
TEST_F(GrblEmulatorTest, AFastSenderIsHeldBackAtTheSpoolerBound) {
    constexpr std::size_t lines = 2000;
    const std::string stream = repeated("G1 X10 Y10\n", lines);
    std::atomic<std::size_t> answered{0};
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        for (std::size_t at = 0; at < stream.size(); at += 1024)
            emulator->write(std::string_view(stream).substr(at, 1024),
                            [&](std::string_view text) { answered += oks(text); }, {});
        sent = true;
    });
    auto spooler = spooler_of(*device);
    ASSERT_TRUE(
        vantrel::testing::eventually([&] { return spooler->size() >= GrblEmulator::max_spooled; }));
    EXPECT_LT(answered.load(), lines) << "nothing held the sender back";
    std::size_t taken = 0, most = 0;
    while (!sent || !spooler->empty()) {
        most = std::max(most, spooler->size());
        if (spooler->try_pop())
            ++taken;
    }
    sender.join();
    EXPECT_EQ(answered.load(), lines);
    EXPECT_EQ(taken, 2 * lines) << "a mode and a move for each line";
    EXPECT_LE(most, GrblEmulator::max_spooled + 1);
}

// The answers to the lines of one write go out together, one reply rather than one a line;
// those before a line that waits for room go out before it waits.
TEST_F(GrblEmulatorTest, OneWritesAnswersGoOutTogetherAndBeforeAWait) {
    Lines replies;
    emulator->write("G0 X1\nG0 X2\nG0 X3\n", [&](std::string_view t) { replies.emplace_back(t); },
                    {});
    EXPECT_EQ(replies, Lines{"ok\r\nok\r\nok\r\n"});
    spooled();
    const std::size_t fit = GrblEmulator::max_spooled / 2; // two jobs a line
    std::atomic<std::size_t> answered{0};
    auto writing = std::async(std::launch::async, [&] {
        emulator->write(repeated("G1 X10 Y10\n", fit + 1),
                        [&](std::string_view t) { answered += oks(t); }, {});
    });
    EXPECT_TRUE(vantrel::testing::eventually([&] { return answered.load() == fit; }));
    EXPECT_EQ(writing.wait_for(0s), std::future_status::timeout) << "the last line waits";
    spooled();
    writing.get();
    EXPECT_EQ(answered.load(), fit + 1);
}

// During the sender's own feed hold a full spooler leaves the lines unanswered instead of
// holding the write, so the resume that follows is read and lets them through in order.
TEST_F(GrblEmulatorTest, InAFeedHoldLinesWaitUnansweredForTheResume) {
    constexpr std::size_t lines = 300;
    const std::size_t fit = GrblEmulator::max_spooled / 2; // two jobs a line
    auto held =
        std::async(std::launch::async, [&] { return send("!" + repeated("G1 X10 Y10\n", lines)); });
    auto spooler = spooler_of(*device);
    EXPECT_EQ(held.wait_for(10s), std::future_status::ready) << "the write waited for room";
    while (held.wait_for(0s) != std::future_status::ready)
        spooler->try_pop();
    EXPECT_EQ(oks(held.get()), fit);

    auto resumed = std::async(std::launch::async, [&] { return send("~"); });
    std::size_t taken = 0;
    while (resumed.wait_for(0s) != std::future_status::ready || !spooler->empty())
        if (spooler->try_pop())
            ++taken;
    EXPECT_EQ(oks(resumed.get()), lines - fit);
    EXPECT_EQ(taken, 2 * lines);
}

// A reset ends the job a hold left waiting: its waiting lines never reach the spooler.
TEST_F(GrblEmulatorTest, AResetDropsTheLinesAHoldLeftWaiting) {
    const std::size_t fit = GrblEmulator::max_spooled / 2;
    auto held = std::async(std::launch::async,
                           [&] { return send("!" + repeated("G1 X10 Y10\n", fit + 10)); });
    EXPECT_EQ(held.wait_for(10s), std::future_status::ready) << "the write waited for room";
    while (held.wait_for(0s) != std::future_status::ready)
        spooler_of(*device)->try_pop();
    EXPECT_EQ(oks(held.get()), fit);
    EXPECT_EQ(send("\x18"), "");
    EXPECT_EQ(spooled().size(), 2 * fit);
    EXPECT_EQ(send("~"), "");
    EXPECT_EQ(send("G0 X1\n"), "ok\r\n") << "the next line is worked as usual";
    EXPECT_EQ(spooled(), (Lines{"COMMAND_MODE_PROGRAM", "COMMAND_MOVE(39.3701, 393.701)"}));
}

// A sender's answers go to the sender alone (its server shows them); bytes written as a pipe
// have nobody to answer but the "grbl" channel.
TEST_F(GrblEmulatorTest, AnswersGoToTheSenderOrElseToTheChannel) {
    CaptureWatcher channel;
    device->add_watcher("grbl", channel.watcher());
    EXPECT_EQ(send("G0 X1\n"), "ok\r\n");
    EXPECT_TRUE(channel.lines().empty());
    const std::string line = "G0 X2\n";
    emulator->write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    EXPECT_EQ(channel.lines(), Lines{"ok\r\n"});
}

TEST(Utf8, InvalidSequencesAreReplaced) {
    EXPECT_EQ(decode_utf8("a\xc3\xa9"), "a\xc3\xa9");
    EXPECT_EQ(decode_utf8("a\xc3"), "a\xEF\xBF\xBD");
    EXPECT_EQ(decode_utf8("\xed\xa0\x80!"), "\xEF\xBF\xBD!");
}

// A sender on loopback TCP: greeted, answered line by line, its motion spooled.
TEST_F(GrblEmulatorTest, AnswersASenderOverTcp) {
    OpenArgs args;
    args.keywords.set("tcp", true);
    args.keywords.set("port", 0);
    args.keywords.set("greet", std::string("Grbl 1.1e ['$' for help]\r\n"));
    args.keywords.set("pipe", std::shared_ptr<Object>(emulator));
    auto server = device->using_as<LaserServer>("module", LaserServer::registry_name,
                                                std::move(args), OpenOptions{"grblserver", {}});
    ASSERT_TRUE(vantrel::testing::eventually([&] { return server->bound_port() != 0; }));

    testing::LoopbackClient client(SOCK_STREAM, server->bound_port());
    ASSERT_TRUE(client.connected());
    client.send("G21 G1 X10 Y5 F600 S0.5\n?\n");
    std::string expected = "Grbl 1.1e ['$' for help]\r\nok\r\n" + idle_report + "ok\r\n";
    const std::string got = client.read(expected.size());
    client.close();
    // The status may come before the first "ok" when both lines arrive in one piece.
    EXPECT_EQ(got.size(), expected.size()) << got;
    EXPECT_TRUE(got.starts_with("Grbl 1.1e")) << got;
    EXPECT_NE(got.find(idle_report), std::string::npos) << got;
    EXPECT_EQ(spooled(), (Lines{"COMMAND_SET_POWER(500.0)", "COMMAND_MODE_PROGRAM",
                                "COMMAND_SET_SPEED(10.0)", "COMMAND_CUT(393.701, 196.8505)"}));
}

} // namespace
} // namespace vantrel::laser
