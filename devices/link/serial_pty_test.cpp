// The adapter over a real pty pair from socat: what the production backend does with a port
// that only exists as a device path.
#include "devices/link/serial_link_driver.h"
#include "devices/link/serial_link.h"
#include "devices/link/testing/serial_socat_pair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace vantrel::link {
namespace {

using namespace std::chrono_literals;

// Standard output redirected into a pipe, so a test can wait for what the reader echoes.
class StdoutPipe {
public:
    StdoutPipe() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        read_fd_ = fds[0];
        dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
    }
    ~StdoutPipe() {
        restore();
        if (read_fd_ >= 0)
            ::close(read_fd_);
    }

    // Collects output until it contains `expected` or the time is up.
    const std::string& wait_for(std::string_view expected, std::chrono::milliseconds limit) {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (text_.find(expected) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                give_up - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd fd{read_fd_, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(read_fd_, buffer, sizeof buffer);
            if (n > 0)
                text_.append(buffer, static_cast<std::size_t>(n));
        }
        return text_;
    }

    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    int saved_ = -1;
    int read_fd_ = -1;
    std::string text_;
};

class SerialOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pair.ok())
            GTEST_SKIP() << "socat is needed for the pty tests (apt-get install socat)";
    }
    testing::SocatPtyPair pair;
};

TEST_F(SerialOverPty, BytesWrittenArriveByteExactAtTheOtherEnd) {
    StdoutPipe out; // keeps the "port open" line out of the test log
    SerialLink serial(pair.host());
    ASSERT_TRUE(serial.is_open()) << out.wait_for("\n", 1s);
    EXPECT_EQ(serial.port(), pair.host());

    std::string all_bytes;
    for (int round = 0; round < 4; ++round)
        for (int value = 0; value < 256; ++value)
            all_bytes.push_back(static_cast<char>(value));
    const std::string sent = "IN;PA;" + all_bytes + "PU0,0;\n!PG;\x18\n";
    // Chunks as the controller sends them: 30 bytes each.
    for (std::size_t at = 0; at < sent.size(); at += 30)
        ASSERT_TRUE(serial.send(std::string_view(sent).substr(at, 30)));
    EXPECT_EQ(pair.read_plotter(sent.size(), 5s), sent);
}

TEST_F(SerialOverPty, LinesSentBackAreEchoedCleanAndCloseJoinsTheReaderPromptly) {
    StdoutPipe out;
    SerialLinkDriver driver(-1, {}, pair.host());
    ASSERT_TRUE(driver.open());
    ASSERT_TRUE(pair.write_plotter("OK\n\x1b[31mred\x1b[0m\r\n"));
    EXPECT_NE(out.wait_for("red[0m\n", 5s).find("\nOK\n[31mred[0m\n"), std::string::npos)
        << out.wait_for("", 0ms);

    // The reader is blocked waiting for data; close() must wake and join it, not hang.
    auto closed = std::async(std::launch::async, [&] { driver.close(); });
    ASSERT_EQ(closed.wait_for(2s), std::future_status::ready) << "close() did not return";
    EXPECT_FALSE(driver.serial().is_open());

    // Reopened, a new reader echoes again.
    ASSERT_TRUE(driver.open());
    ASSERT_TRUE(pair.write_plotter("again\n"));
    EXPECT_NE(out.wait_for("again\n", 5s).find("again\n"), std::string::npos);
    EXPECT_EQ(driver.get_status(), STATE_CONNECTED);
}

TEST_F(SerialOverPty, WriteToAPeerThatStoppedReadingEndsInsteadOfBlocking) {
    StdoutPipe out;
    SerialLink serial(pair.host());
    ASSERT_TRUE(serial.is_open());
    // Far more than the pty and socat buffers hold: the write waits like a plotter holding
    // CTS low.
    const std::string job(1 << 20, 'F');

    serial.set_write_timeout(300ms);
    auto timed_out = std::async(std::launch::async, [&] { return serial.send(job); });
    ASSERT_EQ(timed_out.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(timed_out.get());
    EXPECT_TRUE(serial.failed());
    EXPECT_TRUE(serial.timed_out());
    EXPECT_NE(out.wait_for("took no data", 1s)
                  .find("send data to serial " + pair.host() +
                        " exception: the port took no data for "
                        "300 ms"),
              std::string::npos);

    // Cancelled from another thread, as a controller's stop() does.
    serial.set_write_timeout(60s);
    std::atomic<bool> stop{false};
    serial.set_cancel_check([&] { return stop.load(); });
    ASSERT_TRUE(serial.open()); // the failed port is reopened
    auto cancelled = std::async(std::launch::async, [&] { return serial.send(job); });
    EXPECT_EQ(cancelled.wait_for(200ms), std::future_status::timeout);
    stop = true;
    ASSERT_EQ(cancelled.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(cancelled.get());
    EXPECT_FALSE(serial.timed_out());

    // close() from another thread also ends a blocked write.
    stop = false;
    auto interrupted = std::async(std::launch::async, [&] { return serial.send(job); });
    EXPECT_EQ(interrupted.wait_for(200ms), std::future_status::timeout);
    auto closed = std::async(std::launch::async, [&] { return serial.close(); });
    ASSERT_EQ(closed.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(closed.get());
    ASSERT_EQ(interrupted.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(interrupted.get());
}

TEST(SerialSystemBackend, RefusesAPathThatIsNotASerialPort) {
    char path[] = "/tmp/vantrel-not-a-port-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::vector<int> codes;
    ::testing::internal::CaptureStdout();
    {
        SerialLinkDriver driver(
            -1, [&](int code) { codes.push_back(code); }, path);
        EXPECT_FALSE(driver.open());
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    unlink(path);
    EXPECT_EQ(out.rfind(std::string("create serial exception: not a serial port: ") + path, 0), 0u)
        << out;
    EXPECT_EQ(codes, std::vector<int>{STATE_CH340_PARAMODE_FAIL});
}

TEST(SerialSystemBackend, EveryListedDescriptionSelectsTheFirstPortListedWithIt) {
    auto& backend = system_serial_backend();
    const auto ports = backend.list_ports();
    EXPECT_EQ(SerialLink::get_post_list(backend).size(), ports.size());
    for (const auto& port : ports) {
        if (port.description.empty())
            continue;
        const auto first = std::find_if(ports.begin(), ports.end(), [&](const auto& other) {
            return other.description == port.description;
        });
        EXPECT_EQ(SerialLink::find_port(port.description, backend), first->name);
    }
}

} // namespace
} // namespace vantrel::link
