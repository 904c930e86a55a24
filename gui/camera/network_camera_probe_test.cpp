/*
 * Runs wait_for_camera_answer against loopback listeners on system-chosen ports: one that replies,
 * one that only lets connections complete, a closed port and an address with no host. The last
 * test runs the probe on another thread with an hour's limit and then flips the pause's answer, so
 * only the pause can end that wait.
 */
#include "gui/camera/network_camera_probe.h"

#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantrel::gui {
namespace {

using namespace std::chrono_literals;

// A loopback listener that takes connections (the system completes them) and, when `reply` is
// set, answers each with one line.
class Listener {
public:
    // Binding to port 0 lets the system choose a free port, which getsockname reads back into
    // port_.
    explicit Listener(bool reply)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t size = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        if (reply)
            server_ = std::thread([this] {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0)
                    return;
                char buffer[256];
                (void)::recv(c, buffer, sizeof buffer, 0);
                (void)::send(c, "HTTP/1.0 401 Unauthorized\r\n\r\n", 29, MSG_NOSIGNAL);
                ::close(c);
            });
    }
    ~Listener() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (server_.joinable())
            server_.join();
    }
    std::string address(const std::string& scheme) const {
        // The address carries a login so the tests pass through the probe's stripping of it.
        return scheme + "://user:secret@127.0.0.1:" + std::to_string(port_) + "/video";
    }

private:
    int fd_;
    int port_ = 0;
    std::thread server_;
};

// A pause that always lets the wait go on, so only an answer or the limit ends it.
const CapturePause never_cut = [](std::chrono::milliseconds) { return true; };

TEST(NetworkCameraProbe, AnyReplyIsAnAnswerAndAClosedPortIsSilent) {
    Listener answering(true);
    EXPECT_EQ(wait_for_camera_answer(answering.address("http"), never_cut, 10s),
              CameraAnswer::answered);
    // Port 1 on the loopback: refused at once.
    EXPECT_EQ(wait_for_camera_answer("rtsp://127.0.0.1:1/x", never_cut, 10s), CameraAnswer::silent);
    EXPECT_EQ(wait_for_camera_answer("http:///nohost", never_cut, 10s), CameraAnswer::silent);
}

TEST(NetworkCameraProbe, ASilentCameraIsSilentAtTheLimit) {
    // With no reply thread, connections still complete in the listen backlog, so the probe
    // connects and sends, then reaches the 200 ms limit waiting for a byte.
    Listener silent(false);
    EXPECT_EQ(wait_for_camera_answer(silent.address("rtsp"), never_cut, 200ms),
              CameraAnswer::silent);
}

// The capture closes while the camera has not answered: the wait ends then, however long its
// limit.
TEST(NetworkCameraProbe, ClosingTheCaptureGivesUpTheWait) {
    Listener silent(false);
    std::atomic<bool> closing{false};
    const CapturePause pause = [&](std::chrono::milliseconds) { return !closing.load(); };
    auto answer = std::async(std::launch::async, [&] {
        return wait_for_camera_answer(silent.address("http"), pause, std::chrono::hours(1));
    });
    // Gives the probe time to be inside its wait; the 30 s bound below fails the test instead of
    // letting it hang.
    std::this_thread::sleep_for(100ms);
    closing = true;
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "the wait did not end";
    EXPECT_EQ(answer.get(), CameraAnswer::given_up);
}

} // namespace
} // namespace vantrel::gui
