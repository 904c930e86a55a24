/*
 * Decides whether a network camera is reachable by opening a non-blocking TCP connection itself
 * and, for http and rtsp, sending one small request and waiting for a single byte back. The
 * address is split into scheme, host, port and path, resolved with getaddrinfo, and each resolved
 * address is tried in turn until one answers. Every wait goes through wait_on, which polls in 50
 * ms steps and asks the caller's pause after each one, so a closing capture ends the probe within
 * a step; all waits share a single deadline. Socket and the local Free struct release the
 * descriptor and the address list on every return.
 */
#include "gui/camera/network_camera_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::gui {

namespace {

using Clock = std::chrono::steady_clock;
// The longest one poll blocks, and so the longest the probe can run on after its pause says stop.
constexpr std::chrono::milliseconds STEP{50};

struct Endpoint {
    std::string scheme, host, port, path;
};

// scheme://[login@]host[:port][/path]; the login is never sent by the probe.
std::optional<Endpoint> endpoint_of(std::string_view address) {
    const auto colon = address.find("://");
    if (colon == std::string_view::npos)
        return std::nullopt;
    Endpoint out;
    for (char c : address.substr(0, colon))
        out.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view rest = address.substr(colon + 3);
    const auto slash = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, slash);
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // The last '@' is taken, so a login that itself holds '@' is still cut off whole.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view port;
    // A bracketed IPv6 host such as "[::1]:8554" keeps only what lies inside the brackets, whose
    // colons would otherwise be read as the port.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        out.host = std::string(authority.substr(1, close - 1));
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            port = authority.substr(close + 2);
    } else {
        // Without brackets the last ':' splits host from port; with none, substr(0, npos) keeps
        // the whole authority as the host.
        const auto p = authority.rfind(':');
        out.host = std::string(authority.substr(0, p));
        if (p != std::string_view::npos)
            port = authority.substr(p + 1);
    }
    if (out.host.empty())
        return std::nullopt;
    // An empty port, from no colon or a trailing one, falls back to the scheme's usual port.
    out.port = !port.empty()           ? std::string(port)
               : out.scheme == "https" ? "443"
               : out.scheme == "rtsp"  ? "554"
                                       : "80";
    return out;
}

// Closes the socket however the probe ends.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits for `events` on the socket in steps, asking the pause between them. Nothing when the
// pause was cut short; false when the time ran out or poll failed.
std::optional<bool> wait_on(int fd, short events, Clock::time_point deadline,
                            const CapturePause& pause) {
    while (Clock::now() < deadline) {
        pollfd p{fd, events, 0};
        // Polls for at most one step, then asks the pause with zero so that check never waits; the
        // pause is asked even when poll found the socket ready.
        const int n = ::poll(&p, 1, static_cast<int>(STEP.count()));
        if (!pause(std::chrono::milliseconds(0)))
            return std::nullopt;
        // An interrupted poll only loops again while time is left.
        if (n < 0 && errno != EINTR)
            return false;
        // Ready or failed: the caller's next call (SO_ERROR, recv) tells which.
        if (n > 0)
            return true;
    }
    return false;
}

} // namespace

CameraAnswer wait_for_camera_answer(std::string_view address, const CapturePause& pause,
                                    std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    const std::optional<Endpoint> at = endpoint_of(address);
    if (!at)
        return CameraAnswer::silent;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Resolution can run past the deadline; the pause is first asked once it returns.
    if (::getaddrinfo(at->host.c_str(), at->port.c_str(), &hints, &found) != 0 || !found)
        return CameraAnswer::silent;
    struct Free {
        addrinfo* list;
        ~Free() { ::freeaddrinfo(list); }
    } free_found{found};
    if (!pause(std::chrono::milliseconds(0)))
        return CameraAnswer::given_up;

    for (const addrinfo* a = found; a; a = a->ai_next) {
        Socket s{
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol)};
        if (s.fd < 0)
            continue;
        // Any other connect error moves on to the next resolved address; once the deadline has
        // passed, wait_on returns false at once and each remaining address is skipped.
        if (::connect(s.fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS)
            continue;
        const std::optional<bool> writable = wait_on(s.fd, POLLOUT, deadline, pause);
        if (!writable)
            return CameraAnswer::given_up;
        int error = 0;
        socklen_t size = sizeof error;
        // Writable only means the connect finished; SO_ERROR tells whether it succeeded, such as
        // ECONNREFUSED for a closed port.
        if (!*writable || ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error)
            continue;
        // No TLS is spoken, so for https a completed connection is the answer.
        if (at->scheme == "https")
            return CameraAnswer::answered;
        const std::string request =
            at->scheme == "rtsp"
                ? "OPTIONS rtsp://" + at->host + ":" + at->port + at->path +
                      " RTSP/1.0\r\nCSeq: 1\r\n\r\n"
                : "GET " + at->path + " HTTP/1.0\r\nHost: " + at->host + "\r\n\r\n";
        // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE; a failed or
        // partial send moves on to the next address.
        if (::send(s.fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size()))
            continue;
        const std::optional<bool> readable = wait_on(s.fd, POLLIN, deadline, pause);
        if (!readable)
            return CameraAnswer::given_up;
        char byte = 0;
        // One byte of any reply counts, even an error status; a recv of 0, the peer having closed,
        // does not.
        if (*readable && ::recv(s.fd, &byte, 1, 0) == 1)
            return CameraAnswer::answered;
    }
    return CameraAnswer::silent;
}

} // namespace vantrel::gui
