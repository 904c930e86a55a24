#pragma once
// What a socket server hands its data to: an emulator of a controller's protocol. The server
// calls it from its connection and receiving threads, several at once when several peers or
// servers share it, so an implementation serialises its own calls.
#include "kernel/elements/element.h"

#include <functional>
#include <string_view>

namespace vantrel::laser {

// Sends bytes back to the peer the data came from. TCP: to that connection, after which the
// call does nothing once it has closed; UDP: to the sender of the datagram being answered.
// Safe to keep and call later from any thread.
using ServerReply = std::function<void(std::string_view bytes)>;
// Adds a finished element to the element store of the server's kernel.
using ServerElements = std::function<void(const elements::ElementPtr& element)>;

class ServerPipe {
public:
    virtual ~ServerPipe() = default;
    // Bytes received on a TCP connection, in pieces of at most 1024 bytes as they arrived.
    virtual void write(std::string_view data, const ServerReply& reply,
                       const ServerElements& elements) {}
    // One datagram of the data port (at most 1472 bytes).
    virtual void checksum_parse(std::string_view datagram, const ServerReply& reply,
                                const ServerElements& elements) {}
    // One datagram of the jog port.
    virtual void jog_parse(std::string_view datagram, const ServerReply& reply,
                           const ServerElements& elements) {}
};

} // namespace vantrel::laser
