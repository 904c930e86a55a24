#pragma once
// A module that peers reach from outside the program, such as a socket server. A headless run
// that has nothing left to do ends, unless one of these is open: then its peers may still
// have work for it.
namespace vantrel {

class Device;

class ServesPeers {
public:
    virtual ~ServesPeers() = default;
};

// Whether the device, or a device opened on it, holds an open module that serves peers.
bool serves_peers(const Device& device);

} // namespace vantrel
