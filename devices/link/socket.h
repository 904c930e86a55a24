#pragma once
// IPv4 sockets for the socket server, as blocking-free POSIX calls behind one small class.
// Every wait is a poll() on the socket and on a shared wake descriptor, so a thread that waits
// for a peer is freed at once when its server stops, and never sooner than the peer allows.
// A descriptor is closed only by its owner, after the threads that poll it have been woken.
#include "kernel/base/errors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::link {

// A socket call that failed; the message names the call and the system's reason.
class SocketError : public Error {
public:
    using Error::Error;
};

// An IPv4 address and port, both in host order.
struct Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // "127.0.0.1:5023"
    std::string str() const;
    std::string address_text() const;
};

// The dotted IPv4 address with the port; nothing for text that is not one.
std::optional<Endpoint> parse_ipv4(std::string_view text, std::uint16_t port);

// Wakes every thread that waits with it. Level-triggered: once woken it stays woken, so a
// thread that starts waiting after the wake returns at once too.
class WakeFd {
public:
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;
    void wake();
    bool woken() const;
    // Sleeps up to `timeout_ms`; true when woken.
    bool wait(int timeout_ms) const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

enum class WaitResult { Ready, Timeout, Woken, Failed };
enum class SendResult { Sent, Failed, Stalled, Woken };

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd)
        : fd_(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A TCP socket bound to `at` (port 0: any free port) and listening, with SO_REUSEADDR so
    // a restart rebinds at once. Throws SocketError.
    static Socket listen_tcp(const Endpoint& at, int backlog);
    // A UDP socket bound to `at`. Throws SocketError.
    static Socket bind_udp(const Endpoint& at);

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();
    // Ends both directions without closing, so a thread polling the socket sees the end and
    // closes it itself.
    void shutdown_both() const;
    // The bound address, port included (the chosen one after binding port 0).
    Endpoint local() const;

    // Waits up to `timeout_ms` for data (or a connection, on a listening socket). The wake
    // takes precedence over ready data, so a stopping server drains nothing more.
    WaitResult wait_readable(const WakeFd& wake, int timeout_ms) const;

    // A pending connection; nothing with errno set when there is none or accepting failed.
    std::optional<Socket> accept(Endpoint& peer) const;
    // Up to buffer.size() bytes: the count, 0 when the peer has closed, -1 on an error.
    long receive(std::span<char> buffer) const;
    // One datagram, cut to buffer.size(): the count, or -1 on an error.
    long receive_from(std::span<char> buffer, Endpoint& from) const;

    // Sends every byte, waiting for room in the peer's window. Stalled: no byte could be sent
    // for `stall_ms` (a peer that stopped reading).
    SendResult send_all(std::string_view bytes, const WakeFd& wake, int stall_ms) const;
    // One datagram; false when it could not be sent.
    bool send_to(std::string_view bytes, const Endpoint& to) const;

private:
    int fd_ = -1;
};

// The system's text for an errno value.
std::string error_text(int error);

} // namespace vantrel::link
