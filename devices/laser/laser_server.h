#pragma once
// The socket server: a module that listens on a TCP or UDP port of its device and hands what
// it receives to its pipe (an emulator), with a function that answers the sender and one that
// adds elements to the kernel's element store. It can also bridge two device channels: what
// arrives is written to one, and what is written to the other goes to the peers.
//
// Opened with the device's open("module", "LaserServer", args, {instance name}); every keyword
// is optional:
//   "tcp"              bool            TCP (default) or UDP
//   "port"             int             0 to 65535, default 23; 0 takes any free port
//   "name"             std::string     shown in the listening line
//   "greet"            std::string     sent to every new TCP connection
//   "jog"              bool            UDP: hand datagrams to jog_parse (default: port 50207)
//   "pipe"             std::shared_ptr<Object> or <ServerPipe>: the emulator
//   "received_channel" std::string     a device channel that gets every piece received
//   "send_channel"     std::string     a device channel whose lines are sent to the peers:
//                                      every open TCP connection, or the last UDP sender
// Whole numbers may also come as long, long long or a Value.
//
// The address is the device setting "server_address", 127.0.0.1 unless set: a server is not
// reachable from other hosts until the user names their interface, since nothing checks who
// a peer is. The socket is bound while opening, so a port in use fails the open (SocketError)
// after writing "Could not start listening." to the "server" channel.
//
// Threads (all through the device's `threaded`): one listening thread per TCP server, one
// thread per connection (at most max_connections at once; when all are taken, the one idle
// longer than the device setting "server_idle_timeout" gives way to a new peer), one receiving thread per UDP
// server. They wake every 2 s to see whether the device is ending, and at once when the
// server is closed or shut down; finalize waits for them.
#include "devices/laser/server_pipe.h"
#include "devices/link/socket.h"
#include "kernel/attributes.h"
#include "kernel/module.h"
#include "kernel/serves_peers.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
class Device;
class ThreadHandle;
} // namespace vantrel

namespace vantrel::laser {

class LaserServer : public Module, public ServesPeers {
public:
    static constexpr const char* registry_name = "LaserServer";
    static constexpr const char* address_setting = "server_address";
    static constexpr const char* default_address = "127.0.0.1";
    static constexpr int jog_port = 50207;
    static constexpr std::size_t max_connections = 16;
    static constexpr std::size_t read_size = 1024;
    static constexpr std::size_t datagram_size = 1472;
    static constexpr int tick_ms = 2000;
    // A peer that takes no byte for this long is dropped rather than holding up the pipe.
    static constexpr int send_stall_ms = 10000;
    // With every connection slot taken, the peer idle for longest gives its slot to a new one
    // once it has sent nothing for this long (seconds).
    static constexpr const char* idle_timeout_setting = "server_idle_timeout";
    static constexpr double default_idle_timeout = 30.0;
    // A pause that ends a burst of data received or sent (see EchoLimiter).
    static constexpr int burst_gap_ms = 250;

    // Throws ValueError for a keyword of the wrong type or a port out of range.
    LaserServer(Device& opener, const OpenArgs& args);
    ~LaserServer() override;

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;
    // Writes "Shutting down server." and stops serving.
    void shutdown(Channel& channel) override;

    // The emulator that receives the data; null drops it. Kept weakly: a closed emulator
    // receives nothing more.
    void set_pipe(const std::shared_ptr<ServerPipe>& pipe);

    bool tcp() const { return tcp_; }
    bool jog() const { return jog_; }
    int port() const { return port_; }
    // The port actually bound (the chosen one for port 0); 0 while nothing is bound.
    std::uint16_t bound_port() const { return bound_port_.load(); }
    std::size_t connection_count() const;

    std::string repr() const override;

private:
    struct Connection;

    bool ending() const;
    void say(std::string_view format, std::initializer_list<Value> args) const;
    std::shared_ptr<ServerPipe> current_pipe() const;
    ServerElements element_function() const;
    // Starts a thread unless the server is stopping; false when it did not start.
    bool start_thread(std::function<void()> body, std::string name);
    void stop_serving();
    void wait_for_threads();

    void listen_loop(std::shared_ptr<link::Socket> socket);
    void connection_loop(std::shared_ptr<Connection> connection);
    void accept_connection(link::Socket socket, const link::Endpoint& peer);
    void receive_loop(std::shared_ptr<link::Socket> socket);
    void send_to_peers(std::string_view line);
    // Sends and shows "<-- ..." on the channel, in brief for a burst; a stalled peer is
    // dropped and named.
    void send_to(Connection& connection, std::string_view bytes);

    const bool tcp_;
    const int port_;
    const std::string server_name_;
    const std::optional<std::string> greet_;
    const bool jog_;
    const std::string received_channel_;
    const std::string send_channel_;

    Device* device_ = nullptr; // the device opened on; its threads keep it alive
    ChannelPtr channel_;
    ChannelPtr received_;
    std::unique_ptr<link::WakeFd> wake_;
    std::atomic<std::uint16_t> bound_port_{0};
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_; // guards everything below
    std::weak_ptr<ServerPipe> pipe_;
    std::shared_ptr<link::Socket> socket_;
    std::vector<std::shared_ptr<ThreadHandle>> threads_;
    std::list<std::weak_ptr<Connection>> connections_;
    std::optional<link::Endpoint> last_sender_;
    Setting<double> idle_timeout_;
};

// Registers the class as ("module", "LaserServer").
void register_laser_server(Device& kernel);

} // namespace vantrel::laser
