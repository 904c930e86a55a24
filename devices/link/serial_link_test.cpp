/*
 * Drives SerialLinkDriver and SerialLink against a fake backend that lists three ports, two of
 * them sharing one description. The fake records opens, closes, created ports, writes and reader
 * threads. The cases cover which port a `com` text selects and the state codes the listener hears.
 * They check that close() joins the reader before returning and that reopening never leaves two
 * readers waiting. They show how failed, cancelled and refused operations surface on standard
 * output and at the next open(), and how the reader echoes lines. Reader-thread state is checked
 * by waiting on the fake record's condition variable under its mutex rather than by sleeping.
 */
#include "devices/link/serial_link_driver.h"
#include "devices/link/serial_link.h"
#include "devices/link/testing/serial_fake_backend.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <thread>

namespace vantrel::link {
namespace {

using testing::FakePortRecord;
using testing::FakeSerialBackend;
using ::testing::HasSubstr;

class SerialAdapter : public ::testing::Test {
protected:
    SerialAdapter() {
        // Y and Z share the description COM1, so a description match must take the first one
        // listed; Z can also be reached by its name, and X's description contains COM3 only as a
        // part.
        backend.ports = {
            {"/dev/pts/X", "USB Serial (COM3)"}, {"/dev/pts/Y", "COM1"}, {"/dev/pts/Z", "COM1"}};
    }

    // Every code the driver reports is appended to `codes` in order; the constructor already looks
    // the port up and opens it without reporting any code.
    std::unique_ptr<SerialLinkDriver> make_driver(std::optional<std::string> com) {
        return std::make_unique<SerialLinkDriver>(
            -1, [this](int code) { codes.push_back(code); }, std::move(com), backend);
    }

    // Bounded wait for the reader thread to reach a state; it runs on its own.
    static bool wait_until(FakePortRecord& record, const std::function<bool()>& done) {
        // The record's mutex is held while `done` reads the fake's counters; wait_for rechecks it
        // on each notify and gives false after five seconds, so a stuck reader fails the test
        // instead of hanging it.
        std::unique_lock lock(record.mutex);
        return record.changed.wait_for(lock, std::chrono::seconds(5), done);
    }

    FakeSerialBackend backend;
    std::vector<int> codes;
};

struct SelectionCase {
    const char* name;
    std::optional<std::string> com;
    std::optional<std::string> port; // none: no port, the connection is refused

    // Test listings show the row name rather than its bytes.
    friend void PrintTo(const SelectionCase& row, std::ostream* out) { *out << row.name; }
};

class PortSelection : public SerialAdapter, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(PortSelection, OpensTheChosenPortOrRefuses) {
    const auto& row = GetParam();
    ::testing::internal::CaptureStdout();
    auto driver = make_driver(row.com);
    const bool connected = driver->open();
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(driver->serial().port(), row.port);
    EXPECT_EQ(connected, row.port.has_value());
    // Exactly one code per open(): the constructor reports none, so a refused text gives a single
    // STATE_CH340_PARAMODE_FAIL.
    EXPECT_EQ(codes, std::vector<int>{row.port ? STATE_CONNECTED : STATE_CH340_PARAMODE_FAIL});
    EXPECT_EQ(driver->get_status(), codes.back());
    // A refused text never reaches create_port; a chosen one creates exactly that port, once.
    if (row.port)
        EXPECT_EQ(backend.created, std::vector<std::string>{*row.port});
    else
        EXPECT_TRUE(backend.created.empty());
}

// A description must match whole and with the same case, so COM3 and com1 are refused;
// ListedPortName picks /dev/pts/Z by its name, although its description would pick Y; an unlisted
// text is taken as a path only when it is absolute, so ttyUSB0, empty text and no text are all
// refused.
INSTANTIATE_TEST_SUITE_P(
    Com, PortSelection,
    ::testing::Values(SelectionCase{"ExactDescription", "USB Serial (COM3)", "/dev/pts/X"},
                      SelectionCase{"FirstOfTwoEqualDescriptions", "COM1", "/dev/pts/Y"},
                      SelectionCase{"PartOfALongerDescriptionIsNoMatch", "COM3", std::nullopt},
                      SelectionCase{"DescriptionIsCaseSensitive", "com1", std::nullopt},
                      SelectionCase{"ListedPortName", "/dev/pts/Z", "/dev/pts/Z"},
                      SelectionCase{"UnlistedDevicePath", "/tmp/plotter-pty/host",
                                    "/tmp/plotter-pty/host"},
                      SelectionCase{"BareWordIsNeverARelativePath", "ttyUSB0", std::nullopt},
                      SelectionCase{"EmptyText", "", std::nullopt},
                      SelectionCase{"NoText", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialAdapter, ListsDescriptionsInSystemOrder) {
    // Duplicates are kept: both COM1 entries appear, in listing order.
    EXPECT_EQ(SerialLink::get_post_list(backend),
              (std::vector<std::string>{"USB Serial (COM3)", "COM1", "COM1"}));
}

TEST_F(SerialAdapter, OpenOnAnOpenPortReportsConnectedAgainWithOneReader) {
    // The listener hears a code before get_status() gives it.
    std::vector<std::optional<int>> status_seen_by_listener;
    // The listener needs the driver it is passed to, so the pointer is filled in after
    // construction; construction reports no code, so the listener is not called before then.
    SerialLinkDriver* self = nullptr;
    SerialLinkDriver driver(
        -1,
        [&](int code) {
            codes.push_back(code);
            status_seen_by_listener.push_back(self->get_status());
        },
        "COM1", backend);
    self = &driver;
    auto& record = *backend.record("/dev/pts/Y");

    EXPECT_TRUE(driver.open());
    EXPECT_TRUE(driver.open());
    EXPECT_EQ(codes, (std::vector<int>{STATE_CONNECTED, STATE_CONNECTED}));
    // report() calls the listener before it stores the code, so the first call still sees no
    // status and the second sees the code stored by the first open.
    EXPECT_EQ(status_seen_by_listener, (std::vector<std::optional<int>>{std::nullopt, 600}));
    ASSERT_TRUE(wait_until(record, [&] { return record.readers_waiting == 1; }));
    // The constructor already opened the port, so both open() calls find it open and sound: no
    // second opening and no second reader.
    EXPECT_EQ(record.opens, 1);
    EXPECT_EQ(record.readers_started, 1);
    EXPECT_EQ(record.max_readers_waiting, 1);
}

TEST_F(SerialAdapter, CloseJoinsTheReaderSaysSoOnceAndTheNextOpenStartsANewOne) {
    auto driver = make_driver("COM1");
    auto& record = *backend.record("/dev/pts/Y");
    // The reader was started by the constructor's open; waiting for it makes the later zero a
    // result of close() and not of a reader that had not yet started.
    ASSERT_TRUE(wait_until(record, [&] { return record.readers_waiting == 1; }));

    driver->driver_value = 1;
    // close() clears driver_value as well, and reports a code only because the port was open.
    driver->close();
    {
        std::lock_guard lock(record.mutex);
        EXPECT_EQ(record.readers_waiting, 0) << "close() returned before the reader ended";
        EXPECT_EQ(record.closes, 1);
        EXPECT_FALSE(record.open);
    }
    EXPECT_FALSE(driver->driver_value.has_value());
    // A window showing the connection offers to connect again.
    EXPECT_EQ(codes, std::vector<int>{STATE_USB_DISCONNECTED});
    EXPECT_EQ(driver->get_status(), STATE_USB_DISCONNECTED);
    // is_open() is false now, so no code is reported.
    driver->close();
    EXPECT_EQ(codes.size(), 1u) << "a port already closed is not reported closed again";

    EXPECT_TRUE(driver->open());
    EXPECT_EQ(codes, (std::vector<int>{STATE_USB_DISCONNECTED, STATE_CONNECTED}));
    ASSERT_TRUE(wait_until(record, [&] { return record.readers_waiting == 1; }));
    EXPECT_EQ(record.opens, 2);
    EXPECT_EQ(record.readers_started, 2);
    // Reopening starts a new reader, but the old one had already ended, so at most one reader ever
    // waited.
    EXPECT_EQ(record.max_readers_waiting, 1);
}

TEST_F(SerialAdapter, RefusedPortReportsModeChangeFailureAndSaysWhy) {
    // Refusing Y before construction makes the constructor's open fail; the message is printed
    // once there, and later open() calls give false silently because no channel exists.
    backend.record("/dev/pts/Y")->refuse_open = true;
    ::testing::internal::CaptureStdout();
    auto driver = make_driver("COM1");
    EXPECT_FALSE(driver->open());
    EXPECT_FALSE(driver->open());
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "create serial exception: cannot open /dev/pts/Y: Device or resource busy\n");
    EXPECT_FALSE(driver->serial().has_channel());
    EXPECT_EQ(codes, (std::vector<int>{STATE_CH340_PARAMODE_FAIL, STATE_CH340_PARAMODE_FAIL}));

    // A port that opened once and is busy at the reopen.
    backend.record("/dev/pts/X")->refuse_open = false;
    // X opens in the constructor, so a channel exists; closing it and then refusing the reopen
    // takes open()'s own failure path, which prints a different prefix.
    auto other = make_driver("USB Serial (COM3)");
    other->close();
    backend.record("/dev/pts/X")->refuse_open = true;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(other->open());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "open serial /dev/pts/X exception: cannot open /dev/pts/X: Device or resource "
              "busy\n");
    EXPECT_EQ(other->get_status(), STATE_CH340_PARAMODE_FAIL);
}

TEST_F(SerialAdapter, NoMatchingPortNamesTheTextGiven) {
    ::testing::internal::CaptureStdout();
    auto driver = make_driver("COM3");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "create serial exception: no serial port is listed as or named \"COM3\"\n");
}

TEST_F(SerialAdapter, FailedWriteIsReportedAndTheNextOpenReopensThePort) {
    auto driver = make_driver("COM1");
    auto& record = *backend.record("/dev/pts/Y");
    // Sending no data gives true.
    EXPECT_TRUE(driver->write(""));
    EXPECT_TRUE(driver->write("IN;PA;"));

    // The scripted failure accepts none of the six bytes, and the message says so.
    record.write_status = WriteResult::Status::Failed;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(driver->write("PU0,0;"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "send data to serial /dev/pts/Y exception: scripted failure (0 of 6 bytes sent)\n");
    record.write_status = WriteResult::Status::Written;
    // The failed mark makes open() close and reopen the port instead of reporting it as open.
    EXPECT_TRUE(driver->open());
    EXPECT_EQ(record.closes, 1) << "a failed port must not count as already open";
    EXPECT_EQ(record.opens, 2);
    EXPECT_TRUE(driver->write("PU0,0;"));
    // Only accepted bytes reach the record: the failed attempt added none, so the resend follows
    // IN;PA; directly.
    EXPECT_EQ(record.written, "IN;PA;PU0,0;");

    // A cancelled write (shutdown) fails the send but leaves the port sound.
    record.write_status = WriteResult::Status::Cancelled;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(driver->write("PD;"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(driver->open());
    // A cancel does not mark the port failed, so open() finds it sound and opens stays 2.
    EXPECT_EQ(record.opens, 2);

    driver->close();
    ::testing::internal::CaptureStdout();
    // A closed port refuses the send, with a message giving the reason.
    EXPECT_FALSE(driver->write("PD;"));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("the port is not open"));
}

TEST_F(SerialAdapter, ReaderEchoesCleanLinesAndStopsAtTextThatIsNotUtf8) {
    auto driver = make_driver("COM1");
    auto& record = *backend.record("/dev/pts/Y");
    ASSERT_TRUE(wait_until(record, [&] { return record.readers_waiting == 1; }));

    ::testing::internal::CaptureStdout();
    {
        std::lock_guard lock(record.mutex);
        // Chunks split a line and mix in control bytes. The expected echo shows the rules:
        // carriage returns and control bytes are dropped, text is joined across chunks until a
        // newline, and the valid UTF-8 line is kept. The line that is not UTF-8 stops the reader
        // before the last chunk is read.
        record.incoming = {"OK\r\n", "\x1b[2J\x1b]0;title\x07pen ", "\xC3\xA9\n", "\xFF\n",
                           "after\n"};
        record.changed.notify_all();
    }
    ASSERT_TRUE(wait_until(
        record, [&] { return record.readers_waiting == 0 && record.incoming.size() == 1; }));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "OK\n[2J]0;titlepen \xC3\xA9\n");
}

TEST_F(SerialAdapter, ReadFailureMarksThePortForReopening) {
    auto driver = make_driver("COM1");
    auto& record = *backend.record("/dev/pts/Y");
    {
        std::lock_guard lock(record.mutex);
        record.fail_reads = true;
        // The notify wakes the fake's blocked read so that it sees the failure flag.
        record.changed.notify_all();
    }
    // The reader notices on its own thread; give it a bounded time.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // failed() is an atomic flag that sends no notification, so the test polls it every
    // millisecond for up to five seconds.
    while (!driver->serial().failed() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(driver->serial().failed());
    {
        std::lock_guard lock(record.mutex);
        // Reads must succeed again, or the new reader would fail at once.
        record.fail_reads = false;
    }
    // The failed mark makes this open a real reopen, with a fresh reader.
    EXPECT_TRUE(driver->open());
    EXPECT_EQ(record.opens, 2);
    ASSERT_TRUE(wait_until(record, [&] { return record.readers_waiting == 1; }));
}

} // namespace
} // namespace vantrel::link
