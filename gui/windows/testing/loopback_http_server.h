#pragma once
// A small HTTP server on 127.0.0.1 for tests: canned answers by path, one connection at a time
// on its own thread. A route may hold its answer back until the server stops (a server that
// takes the request and never answers). SilentPort is a port that takes connections and never
// reads them; closed_port() one that refuses them.
#include <arpa/inet.h>
#include <condition_variable>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantrel::gui::testing {

struct CannedAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "image/jpeg";
    // Never answers; the connection is held until the server stops.
    bool hold = false;
};

inline int listening_socket(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, backlog);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::map<std::string, CannedAnswer> routes)
        : routes_(std::move(routes)) {
        fd_ = listening_socket(16, port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (true) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        CannedAnswer canned{404, "not found", "text/plain"};
        {
            std::lock_guard lock(mutex_);
            ++requests_;
            if (auto found = routes_.find(path); found != routes_.end())
                canned = found->second;
        }
        if (canned.hold) {
            std::unique_lock lock(mutex_);
            stopped_.wait(lock, [this] { return stopping_; });
            return;
        }
        const std::string head = "HTTP/1.1 " + std::to_string(canned.status) +
                                 (canned.status < 400 ? " OK" : " Error") +
                                 "\r\nContent-Type: " + canned.content_type +
                                 "\r\nContent-Length: " + std::to_string(canned.body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        const std::string reply = head + canned.body;
        for (std::size_t sent = 0; sent < reply.size();) {
            const ssize_t n =
                ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

    std::map<std::string, CannedAnswer> routes_;
    int fd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    int requests_ = 0;
    std::thread thread_;
};

// A port whose connections are taken by the system and never read: a server that hangs.
class SilentPort {
public:
    SilentPort() { fd_ = listening_socket(64, port_); }
    ~SilentPort() { ::close(fd_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nothing listens on (taken, then let go).
inline std::string closed_port_address() {
    int port = 0;
    ::close(listening_socket(1, port));
    return "http://127.0.0.1:" + std::to_string(port);
}

} // namespace vantrel::gui::testing
