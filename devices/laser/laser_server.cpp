/*
 * Runs a socket server module on its device: it binds a TCP listener or a UDP socket on the
 * device's configured address, hands each received piece to an emulator pipe and an optional raw
 * channel, and sends the lines of an optional channel to the peers. initialize binds the socket,
 * registers the send watcher and starts listen_loop or receive_loop. listen_loop accepts peers;
 * accept_connection admits each one, or makes room by evicting an idle peer, and starts a
 * connection_loop for it. Replies from any thread go through send_to, which echoes them in bursts.
 * stop_serving sets stopping_ and fires the shared wake fd so every wait returns, and finalize
 * then waits for the threads up to one deadline; mutex_ guards the shared pipe, socket, thread and
 * connection state.
 */
#include "devices/laser/laser_server.h"

#include "devices/laser/echo_limiter.h"

#include "kernel/base/textform.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/state.h"
#include "kernel/thread_registry.h"

#include <algorithm>
#include <any>
#include <cerrno>
#include <chrono>
#include <fmt/format.h>

namespace vantrel::laser {
namespace {

// How long finalize waits for the woken threads before it leaves the rest to the device's
// own shutdown: a thread inside its pipe may wait for the lock that finalize runs under.
constexpr double finalize_wait_seconds = 5.0;

// Accepts int, long, long long or an integer Value; an absent key gives nullopt and any other type
// throws ValueError naming the key.
std::optional<std::int64_t> whole_keyword(const OpenArgs& args, std::string_view key) {
    const std::any* any = args.keywords.find(key);
    if (!any)
        return std::nullopt;
    if (auto* v = std::any_cast<int>(any))
        return *v;
    if (auto* v = std::any_cast<long>(any))
        return *v;
    if (auto* v = std::any_cast<long long>(any))
        return *v;
    if (auto* v = std::any_cast<Value>(any))
        if (v->is_int())
            return v->as_int();
    throw ValueError(fmt::format("The server option '{}' must be a whole number.", key));
}

// Accepts a bool or a Value holding a bool; an absent key gives nullopt, anything else throws.
std::optional<bool> bool_keyword(const OpenArgs& args, std::string_view key) {
    const std::any* any = args.keywords.find(key);
    if (!any)
        return std::nullopt;
    if (auto* v = std::any_cast<bool>(any))
        return *v;
    if (auto* v = std::any_cast<Value>(any))
        if (auto* b = v->get_if<bool>())
            return *b;
    throw ValueError(fmt::format("The server option '{}' must be True or False.", key));
}

// Accepts std::string, a const char* or a Value holding a string; an absent key gives nullopt,
// anything else throws.
std::optional<std::string> text_keyword(const OpenArgs& args, std::string_view key) {
    const std::any* any = args.keywords.find(key);
    if (!any)
        return std::nullopt;
    if (auto* v = std::any_cast<std::string>(any))
        return *v;
    if (auto* v = std::any_cast<const char*>(any))
        return std::string(*v);
    if (auto* v = std::any_cast<Value>(any))
        if (auto* s = v->get_if<std::string>())
            return *s;
    throw ValueError(fmt::format("The server option '{}' must be a text.", key));
}

// A module given as Object or Module is downcast, so one that is not a ServerPipe yields null
// rather than an error; an absent key also gives null.
std::shared_ptr<ServerPipe> pipe_keyword(const OpenArgs& args) {
    const std::any* any = args.keywords.find("pipe");
    if (!any)
        return nullptr;
    if (auto* v = std::any_cast<std::shared_ptr<ServerPipe>>(any))
        return *v;
    if (auto* v = std::any_cast<std::shared_ptr<Object>>(any))
        return std::dynamic_pointer_cast<ServerPipe>(*v);
    if (auto* v = std::any_cast<std::shared_ptr<Module>>(any))
        return std::dynamic_pointer_cast<ServerPipe>(*v);
    throw ValueError("The server option 'pipe' must be a module.");
}

// The range check runs on the 64-bit value before narrowing, so 70000 throws instead of wrapping
// to a wrong port; 0 passes and lets the socket pick a free port.
int port_of(const OpenArgs& args) {
    auto port = whole_keyword(args, "port").value_or(23);
    if (port < 0 || port > 65535)
        throw ValueError(fmt::format("Not a valid port: {}", port));
    return static_cast<int>(port);
}

// Received bytes as one channel line: printable ASCII kept, everything else escaped, so a
// peer can never send the user's terminal a control sequence.
std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // The switch uses c while the range test uses the unsigned b, since char may be signed.
        // Example: ESC [ 2 J becomes \x1b[2J, and a UTF-8 letter comes out as one \xNN escape per
        // byte.
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (b >= 0x20 && b < 0x7f)
                out += c;
            else
                out += fmt::format("\\x{:02x}", b);
        }
    }
    return out;
}

// Errors after which accept is simply retried: the peer aborted before accept, a signal
// interrupted it, or nothing was pending after all.
bool transient_accept_error(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED ||
           error == EPROTO;
}

// Descriptor or memory exhaustion; the listen loop pauses a tick and retries instead of ending.
bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Steady clock, so idle ages are unaffected by changes to the wall clock; values are only compared
// as differences with last_heard.
double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// One TCP peer. The connection thread reads; replies may come from any thread, also after the
// peer has gone, when they do nothing.
struct LaserServer::Connection {
    // last_heard starts at construction, so a peer that never sends ages from the moment it was
    // accepted.
    Connection(link::Socket s, link::Endpoint p)
        : socket(std::move(s))
        , peer(p)
        , last_heard(seconds_now()) {}

    // Closed once the connection has ended; a send that fails ends it.
    link::SendResult send(std::string_view bytes, const link::WakeFd& wake) {
        // send_mutex keeps replies from different threads from interleaving their bytes and orders
        // each send against close and drop.
        std::lock_guard lock(send_mutex);
        if (closed)
            return link::SendResult::Failed;
        auto result = socket.send_all(bytes, wake, send_stall_ms);
        if (result != link::SendResult::Sent)
            socket.shutdown_both(); // the reading thread sees the end and closes
        return result;
    }
    void close() {
        std::lock_guard lock(send_mutex);
        // After this every send returns Failed, so replies that arrive after the peer has gone do
        // nothing.
        closed = true;
        socket.close();
    }

    // Ends the connection from another thread: its reading thread sees the end and closes.
    void drop() {
        std::lock_guard lock(send_mutex);
        if (!closed)
            socket.shutdown_both();
    }

    // What is shown of the bytes sent to the peer, which replies from any thread add to; the
    // reading thread ends the burst after a pause, as it does for what it receives.
    std::vector<std::string> echo_sent(std::string printable) {
        // Returns the lines to show now; a burst may be held back and summarised later by
        // end_sent_burst.
        std::lock_guard lock(echo_mutex);
        return sent_echo.piece(std::move(printable));
    }
    std::vector<std::string> end_sent_burst() {
        std::lock_guard lock(echo_mutex);
        return sent_echo.end_burst();
    }
    bool sent_held_back() {
        std::lock_guard lock(echo_mutex);
        return sent_echo.holding();
    }

    link::Socket socket;
    const link::Endpoint peer;
    // Atomic because the reading thread writes it without mutex_ while accept_connection reads it
    // under mutex_.
    std::atomic<double> last_heard; // steady seconds of the last data received
    std::mutex send_mutex;
    bool closed = false;
    std::mutex echo_mutex;
    EchoLimiter sent_echo{"<-- "};
};

// Members initialise in declaration order, and port_ precedes jog_, so by default jog is true
// exactly for port 50207. A bad keyword throws here, before anything is bound.
LaserServer::LaserServer(Device& opener, const OpenArgs& args)
    : tcp_(bool_keyword(args, "tcp").value_or(true))
    , port_(port_of(args))
    , server_name_(text_keyword(args, "name").value_or(""))
    , greet_(text_keyword(args, "greet"))
    , jog_(bool_keyword(args, "jog").value_or(port_ == jog_port))
    , received_channel_(text_keyword(args, "received_channel").value_or(""))
    , send_channel_(text_keyword(args, "send_channel").value_or(""))
    , pipe_(pipe_keyword(args)) {}

LaserServer::~LaserServer() = default;

std::string LaserServer::repr() const {
    return fmt::format("LaserServer({}, {})", tcp_ ? "tcp" : "udp", port_);
}

// The channels are opened before binding so that "Could not start listening." can reach the server
// channel.
void LaserServer::initialize(Channel& /*channel*/) {
    device_ = device();
    channel_ = device_->channel_open("server");
    wake_ = std::make_unique<link::WakeFd>();
    if (!received_channel_.empty())
        received_ = device_->channel_open(received_channel_);

    idle_timeout_ = device_->setting<double>(idle_timeout_setting, default_idle_timeout);
    std::string address = device_->setting<std::string>(address_setting, default_address).get();
    auto at = link::parse_ipv4(address, static_cast<std::uint16_t>(port_));
    if (!at) {
        say("Could not start listening.", {});
        throw ValueError(fmt::format("Not a valid server address: '{}'", address));
    }
    std::shared_ptr<link::Socket> socket;
    try {
        // A listen backlog of 5; a bind failure is reported and rethrown, which fails the open.
        socket = std::make_shared<link::Socket>(tcp_ ? link::Socket::listen_tcp(*at, 5) : link::Socket::bind_udp(*at));
    } catch (const link::SocketError&) {
        say("Could not start listening.", {});
        throw;
    }
    // Read from the bound socket, so port 0 reports the port actually chosen.
    bound_port_ = socket->local().port;
    {
        std::lock_guard lock(mutex_);
        socket_ = socket;
    }

    // The thread lambdas hold self, keeping the server alive while they run; the watcher holds it
    // only weakly and is tied to its lifetime, so the send channel never keeps it alive.
    auto self = std::static_pointer_cast<LaserServer>(shared_from_this());
    if (!send_channel_.empty()) {
        std::weak_ptr<LaserServer> weak = self;
        device_->add_watcher(send_channel_,
                             Watcher{{this, "send"},
                                     [weak](std::string_view line) {
                                         if (auto server = weak.lock())
                                             server->send_to_peers(line);
                                     },
                                     std::weak_ptr<const void>(self)});
    }
    // start_thread returns false if stopping already began; no thread then runs for this socket.
    if (tcp_)
        start_thread([self, socket] { self->listen_loop(socket); }, name());
    else
        start_thread([self, socket] { self->receive_loop(socket); }, name());
}

// Stopping comes first so the threads wake, the watcher goes before the wait so no new sends
// begin, and the wait is bounded.
void LaserServer::finalize(Channel& /*channel*/) {
    stop_serving();
    if (device_ && !send_channel_.empty())
        device_->remove_watcher(send_channel_, {this, "send"});
    wait_for_threads();
    std::lock_guard lock(mutex_);
    socket_.reset(); // a thread that still runs holds its own reference
}

// Unlike finalize, shutdown neither removes the watcher nor waits for the threads.
void LaserServer::shutdown(Channel& /*channel*/) {
    say("Shutting down server.", {});
    stop_serving();
    std::lock_guard lock(mutex_);
    socket_.reset();
}

void LaserServer::set_pipe(const std::shared_ptr<ServerPipe>& pipe) {
    std::lock_guard lock(mutex_);
    pipe_ = pipe;
}

// Connections whose thread has ended but whose entry is not yet pruned are not counted.
std::size_t LaserServer::connection_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(connections_.begin(), connections_.end(),
                                                  [](const auto& c) { return !c.expired(); }));
}

// Threads check this at least every tick_ms, so device termination is noticed within about 2 s
// even without a wake.
bool LaserServer::ending() const {
    return stopping_.load() || (device_ && device_->state.load() == STATE_TERMINATE);
}

// Silent before initialize has opened the channel; the format is translated before the arguments
// are filled in.
void LaserServer::say(std::string_view format, std::initializer_list<Value> args) const {
    if (channel_ && device_)
        (*channel_)(format_text(device_->translate(format), args));
}

std::shared_ptr<ServerPipe> LaserServer::current_pipe() const {
    std::lock_guard lock(mutex_);
    return pipe_.lock();
}

// Holds the device weakly: elements produced after the device has gone, or null elements, are
// dropped.
ServerElements LaserServer::element_function() const {
    std::weak_ptr<Module> device;
    if (device_)
        device = device_->weak_from_this();
    return [device](const elements::ElementPtr& element) {
        auto owner = std::static_pointer_cast<Device>(device.lock());
        if (!owner || !element)
            return;
        if (auto store = elements::elements_of(*owner))
            store->add_elem(element);
    };
}

bool LaserServer::start_thread(std::function<void()> body, std::string name) {
    std::lock_guard lock(mutex_);
    // The check runs under mutex_, which stop_serving also takes, so no thread can start after
    // stopping has begun. Finished handles are pruned so threads_ does not grow with every
    // connection.
    if (stopping_.load() || !device_)
        return false;
    std::erase_if(threads_, [](const auto& t) { return t->finished(); });
    auto handle = device_->threaded(std::move(body), std::move(name));
    std::weak_ptr<LaserServer> weak = std::static_pointer_cast<LaserServer>(shared_from_this());
    // If the device stops any one of these threads, stop_serving ends the whole server, not just
    // that thread.
    handle->set_stop([weak] {
        if (auto server = weak.lock())
            server->stop_serving();
    });
    threads_.push_back(std::move(handle));
    return true;
}

void LaserServer::stop_serving() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // wake_ is null before initialize; waking outside the lock lets woken threads take mutex_ at
    // once.
    if (wake_)
        wake_->wake();
}

void LaserServer::wait_for_threads() {
    std::vector<std::shared_ptr<ThreadHandle>> threads;
    {
        std::lock_guard lock(mutex_);
        // Copied so the waits run without mutex_, which the exiting connection threads need for
        // their final cleanup.
        threads = threads_;
    }
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::duration<double>(finalize_wait_seconds);
    // All threads share one deadline: if the first takes 4 s, the rest get 1 s between them, then
    // 0. The current thread is skipped because it would wait for itself.
    for (const auto& thread : threads) {
        if (thread->is_current())
            continue;
        std::chrono::duration<double> left = until - std::chrono::steady_clock::now();
        if (!thread->wait_for(std::max(left.count(), 0.0)))
            say("Still waiting for thread %s.", {thread->name()});
    }
}

// --- TCP ---

void LaserServer::listen_loop(std::shared_ptr<link::Socket> socket) {
    while (!ending()) {
        // The listening line is written again after each timeout and each accepted connection.
        say("Listening %s on port %d...", {server_name_, static_cast<int>(bound_port())});
        auto ready = socket->wait_readable(*wake_, tick_ms);
        if (ready == link::WaitResult::Timeout)
            continue;
        if (ready == link::WaitResult::Woken)
            break;
        link::Endpoint peer;
        // accept runs only when Ready; any other result is reported with errno and ends the loop.
        auto connection = ready == link::WaitResult::Ready ? socket->accept(peer) : std::nullopt;
        if (!connection) {
            // errno is read at once, before say or anything else can change it.
            int error = errno;
            if (ready == link::WaitResult::Ready && transient_accept_error(error))
                continue;
            if (ready == link::WaitResult::Ready && out_of_resources(error)) {
                // The connection stays queued; try again when some are gone.
                say("Socket was killed: %s", {link::error_text(error)});
                // Waits one tick on the wake fd; a wake during the pause ends the loop.
                if (wake_->wait(tick_ms))
                    break;
                continue;
            }
            say("Socket was killed: %s", {link::error_text(error)});
            break;
        }
        try {
            accept_connection(std::move(*connection), peer);
        } catch (const std::exception& e) {
            // No thread for it: the connection is closed with its socket.
            say("Socket was killed: %s", {e.what()});
        }
    }
}

void LaserServer::accept_connection(link::Socket socket, const link::Endpoint& peer) {
    auto connection = std::make_shared<Connection>(std::move(socket), peer);
    bool full = false;
    std::shared_ptr<Connection> idle;
    double idle_seconds = 0.0;
    {
        std::lock_guard lock(mutex_);
        // Ended connections are pruned first so they do not count towards max_connections.
        connections_.remove_if([](const auto& c) { return c.expired(); });
        full = connections_.size() >= max_connections;
        if (full) {
            const double now = seconds_now();
            for (const auto& c : connections_)
                if (auto held = c.lock(); held && (!idle || held->last_heard < idle->last_heard))
                    idle = std::move(held);
            // Only the single longest-idle peer is considered. With 16 connections and a 30 s
            // timeout, one that last sent 45 s ago is evicted and the new peer admitted; at 10 s
            // the new peer is refused.
            if (idle && now - idle->last_heard >= idle_timeout_.get()) {
                idle_seconds = now - idle->last_heard;
                // Removed from the list at once, so the slot is free even before the evicted
                // thread has exited.
                connections_.remove_if([&](const auto& c) { return c.lock() == idle; });
                full = false;
            } else {
                idle.reset();
            }
        }
        if (!full)
            connections_.push_back(connection);
    }
    // drop and say run outside mutex_ so a slow channel does not block other threads.
    if (idle) {
        idle->drop();
        say("Connection to %s dropped after %d s without data.",
            {idle->peer.str(), static_cast<int>(idle_seconds)});
    }
    if (full) {
        say("Too many connections: %s refused.", {peer.str()});
        return;
    }
    say("Socket Connected: %s", {peer.str()});
    auto self = std::static_pointer_cast<LaserServer>(shared_from_this());
    start_thread([self, connection] { self->connection_loop(connection); },
                 fmt::format("{}:{}", name(), peer.str()));
}

void LaserServer::connection_loop(std::shared_ptr<Connection> connection) {
    std::weak_ptr<LaserServer> weak = std::static_pointer_cast<LaserServer>(shared_from_this());
    // The reply holds the connection and may outlive this loop; once the connection is closed its
    // sends return Failed and do nothing.
    ServerReply reply = [weak, connection](std::string_view bytes) {
        auto server = weak.lock();
        if (!server)
            return;
        server->send_to(*connection, bytes);
    };
    ServerElements elements = element_function();

    // A greeting that cannot be sent skips the loop, but the connection is still closed and
    // removed below.
    bool open = !greet_ || connection->send(*greet_, *wake_) == link::SendResult::Sent;
    char buffer[read_size];
    EchoLimiter echo;
    auto show = [this](const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            say("%s", {line});
    };
    auto end_bursts = [&] {
        show(echo.end_burst());
        show(connection->end_sent_burst());
    };
    while (open && !ending()) {
        const bool held_back = echo.holding() || connection->sent_held_back();
        // A held-back burst gets the shorter wait, so its summary appears about 250 ms after the
        // data stops.
        auto ready = connection->socket.wait_readable(*wake_, held_back ? burst_gap_ms : tick_ms);
        if (ready == link::WaitResult::Timeout) {
            end_bursts();
            // An idle connection is never closed here; only accept_connection evicts it when slots
            // run out.
            continue; // an idle sender stays connected
        }
        if (ready != link::WaitResult::Ready)
            break;
        long n = connection->socket.receive(buffer);
        if (n <= 0)
            break; // closed by the peer, reset, or shut down by a failed reply
        // Updated before the pipe runs, so a slow emulator does not make a talking peer look idle.
        connection->last_heard = seconds_now();
        std::string_view data(buffer, static_cast<std::size_t>(n));
        show(echo.piece(printable(data)));
        // The raw bytes go to the received channel, the escaped form to the server channel.
        if (received_)
            (*received_)(data);
        if (auto pipe = current_pipe()) {
            try {
                pipe->write(data, reply, elements);
            } catch (const std::exception& e) {
                // The emulator's error is its own; the connection goes on.
                say("%s", {e.what()});
            }
        }
    }
    end_bursts();
    connection->close();
    std::lock_guard lock(mutex_);
    // Removed explicitly because the reply, which the pipe may keep, holds another reference that
    // would keep the weak entry alive.
    connections_.remove_if([&](const auto& c) { return c.expired() || c.lock() == connection; });
}

// --- UDP ---

void LaserServer::receive_loop(std::shared_ptr<link::Socket> socket) {
    say("UDP Socket Listening.", {});
    // The reply holds the socket weakly so a kept reply does nothing once the loop has ended and
    // finalize has released the socket.
    std::weak_ptr<link::Socket> weak_socket = socket;
    std::weak_ptr<LaserServer> weak = std::static_pointer_cast<LaserServer>(shared_from_this());
    ServerElements elements = element_function();
    char buffer[datagram_size];
    while (true) {
        auto ready = socket->wait_readable(*wake_, tick_ms);
        if (ready == link::WaitResult::Timeout) {
            // ending() is checked only after a quiet tick; stop_serving's wake ends the loop at
            // once.
            if (ending())
                break;
            continue;
        }
        if (ready != link::WaitResult::Ready)
            break;
        link::Endpoint from;
        long n = socket->receive_from(buffer, from);
        // An empty datagram (n == 0) is passed on like any other.
        if (n < 0) {
            // ECONNREFUSED is a late ICMP answer to a reply sent earlier.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                errno == ECONNREFUSED)
                continue;
            break;
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded even when there is no pipe, so lines from the send channel go to whoever
            // sent last.
            last_sender_ = from;
        }
        std::string_view data(buffer, static_cast<std::size_t>(n));
        if (received_)
            (*received_)(data);
        auto pipe = current_pipe();
        if (!pipe)
            continue; // no emulator: the datagram is dropped
        ServerReply reply = [weak_socket, from](std::string_view bytes) {
            if (auto s = weak_socket.lock())
                s->send_to(bytes, from);
        };
        try {
            // jog_ selects which of the pipe's parsers handles the datagram.
            if (jog_)
                pipe->jog_parse(data, reply, elements);
            else
                pipe->checksum_parse(data, reply, elements);
        } catch (const std::exception& e) {
            say("%s", {e.what()});
        }
    }
}

// --- the send channel ---

void LaserServer::send_to_peers(std::string_view line) {
    // UDP sends only to the last sender; nothing is sent before any datagram has arrived or once
    // the socket is released, and no echo is shown.
    if (!tcp_) {
        std::shared_ptr<link::Socket> socket;
        std::optional<link::Endpoint> to;
        {
            std::lock_guard lock(mutex_);
            socket = socket_;
            to = last_sender_;
        }
        if (socket && to)
            socket->send_to(line, *to);
        return;
    }
    // Live connections are copied under the lock and sent to outside it, so a peer stalling for up
    // to send_stall_ms does not hold mutex_; peers are served in turn, so it still delays the ones
    // after it.
    std::vector<std::shared_ptr<Connection>> peers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& c : connections_)
            if (auto connection = c.lock())
                peers.push_back(std::move(connection));
    }
    for (const auto& connection : peers)
        send_to(*connection, line);
}

void LaserServer::send_to(Connection& connection, std::string_view bytes) {
    // Only a completed send is echoed; Failed, for a closed connection, shows nothing, and Stalled
    // names the peer, whose socket send has already shut down.
    auto result = connection.send(bytes, *wake_);
    if (result == link::SendResult::Sent)
        for (const auto& line : connection.echo_sent(printable(bytes)))
            say("%s", {line});
    else if (result == link::SendResult::Stalled)
        say("Connection to %s timed out.", {connection.peer.str()});
}

// Lets the device create the class by the name "LaserServer".
void register_laser_server(Device& kernel) {
    kernel.register_module(LaserServer::registry_name,
                           class_entry<LaserServer>(LaserServer::registry_name));
}

} // namespace vantrel::laser
