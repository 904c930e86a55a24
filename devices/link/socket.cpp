/*
 * Implements the non-blocking IPv4 socket layer declared in socket.h. The waits in Socket go
 * through wait_for, which polls the socket together with a WakeFd, so wait_readable and send_all
 * return Woken once another thread calls wake(). Setup calls throw SocketError through fail(),
 * whose message names the call and the endpoint. I/O calls return counts or result codes instead.
 * Endpoint stays in host order and is converted only in to_sockaddr and from_sockaddr.
 */
#include "devices/link/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace vantrel::link {
namespace {

// htonl and htons turn the host-order fields into network order for the kernel; port 5023 (0x139F)
// goes out as the bytes 0x13, 0x9F.
sockaddr_in to_sockaddr(const Endpoint& at) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(at.address);
    addr.sin_port = htons(at.port);
    return addr;
}

Endpoint from_sockaddr(const sockaddr_in& addr) {
    return Endpoint{ntohl(addr.sin_addr.s_addr), ntohs(addr.sin_port)};
}

// errno is saved first because formatting and at.str() allocate and may overwrite it; noreturn
// lets callers skip a return after the call.
[[noreturn]] void fail(std::string_view call, const Endpoint& at) {
    int error = errno;
    throw SocketError(fmt::format("{} {} failed: {}", call, at.str(), error_text(error)));
}

// SOCK_NONBLOCK at creation keeps every later call on the socket non-blocking, as wait_for and
// send_all expect. SO_REUSEADDR is set only for TCP and before bind, where it has to be. If fail()
// throws, the local Socket closes the descriptor.
Socket open_bound(int type, const Endpoint& at) {
    Socket socket(::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.is_open())
        fail("socket", at);
    if (type == SOCK_STREAM) {
        int on = 1;
        if (::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
            fail("setsockopt", at);
    }
    auto addr = to_sockaddr(at);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        fail("bind", at);
    return socket;
}

// poll() on the socket and the wake; EINTR restarts with the time that is left.
WaitResult wait_for(int fd, short events, const WakeFd& wake, int timeout_ms) {
    pollfd fds[2] = {{wake.fd(), POLLIN, 0}, {fd, events, 0}};
    int n = ::poll(fds, 2, timeout_ms);
    while (n < 0 && errno == EINTR)
        n = ::poll(fds, 2, timeout_ms);
    if (n < 0)
        return WaitResult::Failed;
    if (fds[0].revents != 0)
        return WaitResult::Woken;
    if (n == 0)
        return WaitResult::Timeout;
    // Requested events win over error bits, so a socket that is both writable and in error counts
    // as Ready; other revents alone, such as POLLNVAL for a closed descriptor, give Failed.
    if ((fds[1].revents & events) != 0)
        return WaitResult::Ready;
    // POLLHUP and POLLERR: the next call on the socket reports what happened.
    return (fds[1].revents & (POLLHUP | POLLERR)) != 0 ? WaitResult::Ready : WaitResult::Failed;
}

} // namespace

// The first octet sits in the top byte: 0x7F000001 prints as 127.0.0.1.
std::string Endpoint::address_text() const {
    return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xff,
                       (address >> 8) & 0xff, address & 0xff);
}

std::string Endpoint::str() const {
    return fmt::format("{}:{}", address_text(), port);
}

// inet_pton needs a NUL-terminated string, hence the copy. It accepts only four dotted decimal
// parts, so "localhost" or "1.2.3" give nothing.
std::optional<Endpoint> parse_ipv4(std::string_view text, std::uint16_t port) {
    in_addr addr{};
    if (::inet_pton(AF_INET, std::string(text).c_str(), &addr) != 1)
        return std::nullopt;
    return Endpoint{ntohl(addr.s_addr), port};
}

std::string error_text(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

// --- WakeFd ---

WakeFd::WakeFd()
    : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Throwing here means every constructed WakeFd holds a valid descriptor, which the destructor
    // closes without a check.
    if (fd_ < 0)
        throw SocketError("eventfd failed: " + error_text(errno));
}

WakeFd::~WakeFd() {
    ::close(fd_);
}

// Adds one to the eventfd counter. Nothing here reads the counter back, so it stays nonzero and
// poll keeps reporting POLLIN; that is what makes the wake level-triggered.
void WakeFd::wake() {
    std::uint64_t one = 1;
    // Only a full counter refuses, and that is woken already.
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

bool WakeFd::woken() const {
    return wait(0);
}

// A poll error, EINTR included, reads as not woken.
bool WakeFd::wait(int timeout_ms) const {
    pollfd fd{fd_, POLLIN, 0};
    return ::poll(&fd, 1, timeout_ms) > 0;
}

// --- Socket ---

Socket::Socket(Socket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

// A self-move is skipped, which keeps close() from dropping the descriptor about to be taken.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// exchange clears fd_ before the close, so a second close() or the destructor does nothing.
void Socket::close() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

void Socket::shutdown_both() const {
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

Socket Socket::listen_tcp(const Endpoint& at, int backlog) {
    auto socket = open_bound(SOCK_STREAM, at);
    if (::listen(socket.fd(), backlog) != 0)
        fail("listen", at);
    return socket;
}

Socket Socket::bind_udp(const Endpoint& at) {
    return open_bound(SOCK_DGRAM, at);
}

Endpoint Socket::local() const {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        return {};
    return from_sockaddr(addr);
}

WaitResult Socket::wait_readable(const WakeFd& wake, int timeout_ms) const {
    return wait_for(fd_, POLLIN, wake, timeout_ms);
}

// The accepted socket is made non-blocking and close-on-exec like the listener, so wait_for and
// send_all work on it the same way.
std::optional<Socket> Socket::accept(Endpoint& peer) const {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&addr), &size,
                       SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    peer = from_sockaddr(addr);
    return Socket(fd);
}

// EINTR is retried at once. On this non-blocking socket, no data gives -1 with EAGAIN, so callers
// wait with wait_readable first.
long Socket::receive(std::span<char> buffer) const {
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    while (n < 0 && errno == EINTR)
        n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    return static_cast<long>(n);
}

// from is left untouched when nothing was received.
long Socket::receive_from(std::span<char> buffer, Endpoint& from) const {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                           reinterpret_cast<sockaddr*>(&addr), &size);
    if (n >= 0)
        from = from_sockaddr(addr);
    return static_cast<long>(n);
}

// Sends whatever the kernel takes, then waits for POLLOUT only when it takes nothing. The stall
// limit restarts after every Ready, so a peer that keeps taking a few bytes never stalls; Stalled
// means stall_ms passed with no room at all.
SendResult Socket::send_all(std::string_view bytes, const WakeFd& wake, int stall_ms) const {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into EPIPE, and so Failed, instead of a
        // SIGPIPE that would end the process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return SendResult::Failed;
        switch (wait_for(fd_, POLLOUT, wake, stall_ms)) {
        case WaitResult::Ready: break;
        case WaitResult::Timeout: return SendResult::Stalled;
        case WaitResult::Woken: return SendResult::Woken;
        case WaitResult::Failed: return SendResult::Failed;
        }
    }
    return SendResult::Sent;
}

// A short count and -1 both give false, including EAGAIN when the send buffer is full; nothing is
// retried.
bool Socket::send_to(std::string_view bytes, const Endpoint& to) const {
    auto addr = to_sockaddr(to);
    ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    return n == static_cast<ssize_t>(bytes.size());
}

} // namespace vantrel::link
