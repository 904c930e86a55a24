#pragma once
// What the socket server's benchmarks share: the server on a free port of 127.0.0.1 writing
// into a pipe of the benchmark's, and a plain TCP client of it.
#include "devices/laser/laser_server.h"
#include "kernel/device.h"

#include <arpa/inet.h>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

namespace vantrel::bench {

inline std::shared_ptr<laser::LaserServer> open_loopback_server(Device& kernel,
                                                                std::shared_ptr<Object> pipe) {
    laser::register_laser_server(kernel);
    OpenArgs args;
    args.keywords.set("port", 0);
    args.keywords.set("pipe", std::move(pipe));
    return kernel.using_as<laser::LaserServer>("module", laser::LaserServer::registry_name, args);
}

// A socket connected to the port on 127.0.0.1; the caller closes it.
inline int connect_loopback_tcp(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return fd;
}

} // namespace vantrel::bench
