// The socket server against real sockets on 127.0.0.1, always on ports the system picks.
#include "devices/laser/echo_limiter.h"
#include "devices/laser/laser_server.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/loopback_client.h"
#include "kernel/device.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/idle_device.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantrel::laser {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using vantrel::laser::testing::LoopbackClient;
using vantrel::testing::eventually;

// Exercises the laser socket server over real loopback TCP and UDP sockets, with LoopbackClient as
// the peer. Each test opens the server as a module of an idle device through open(), which forces
// port 0 so the system chooses a port and bound_port() reports it. Everything the server logs
// arrives on the device's "server" channel and is captured in server_lines, which has_line,
// has_prefix, count_line and joined search. FakeEmulator and ShortAnswers serve as the pipe that
// takes data and replies. Server work runs on its own threads, so checks of its state poll through
// eventually() rather than reading it once.
bool has_line(const CaptureWatcher& capture, const std::string& line) {
    auto lines = capture.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Matches a line that starts with prefix; rfind at position 0 can only match at the start.
bool has_prefix(const CaptureWatcher& capture, const std::string& prefix) {
    auto lines = capture.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Counts exact matches, so a line the server writes again is seen once per time it was written.
std::size_t count_line(const CaptureWatcher& capture, const std::string& line) {
    auto lines = capture.lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Concatenates captured lines with no separator, so bytes the server passes on in several pieces
// compare as one string.
std::string joined(const CaptureWatcher& capture) {
    std::string all;
    for (const auto& l : capture.lines())
        all += l;
    return all;
}

// Records what the server hands over and answers through the reply it is given.
class FakeEmulator : public Module, public ServerPipe {
public:
    // Records each piece first, so a piece that throws still shows in calls() and bytes_written().
    // A piece containing "boom" anywhere throws instead of replying, and with answer false nothing
    // is sent back, so a test can send without ever reading replies.
    void write(std::string_view data, const ServerReply& reply,
               const ServerElements& elements) override {
        record("write", data);
        if (data.find("boom") != std::string_view::npos)
            throw Error("The emulator could not read 'boom'.");
        if (answer)
            reply("echo:" + std::string(data));
    }
    // The UDP test expects the data server's datagrams here; the reply is always "cc".
    void checksum_parse(std::string_view datagram, const ServerReply& reply,
                        const ServerElements&) override {
        record("checksum", datagram);
        reply("cc");
    }
    // The UDP test expects the jog server's datagrams here; the reply is always "jog-ack".
    void jog_parse(std::string_view datagram, const ServerReply& reply,
                   const ServerElements&) override {
        record("jog", datagram);
        reply("jog-ack");
    }

    // Read on server threads while the test thread flips it, hence atomic.
    std::atomic<bool> answer{true};

    // Returns a copy taken under the lock, so the caller can iterate while server threads keep
    // recording.
    std::vector<std::pair<std::string, std::string>> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Sums the data of every recorded call of any kind, write, checksum or jog.
    std::size_t bytes_written() const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& [kind, data] : calls_)
            n += data.size();
        return n;
    }

private:
    void record(std::string kind, std::string_view data) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(std::move(kind), std::string(data));
    }
    // Mutable so the const readers can lock it too; it guards calls_ against records from several
    // connection threads.
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> calls_;
};

// Answers every piece with a short line, as a controller answers each command.
class ShortAnswers : public Module, public ServerPipe {
public:
    // Runs on the server's threads; the test thread reads both counters through eventually, hence
    // atomic.
    void write(std::string_view data, const ServerReply& reply, const ServerElements&) override {
        bytes += data.size();
        ++pieces;
        reply("ok\r\n");
    }
    std::atomic<std::size_t> bytes{0};
    std::atomic<std::size_t> pieces{0};
};

class LaserServerTest : public ::testing::Test {
protected:
    // The server class is registered before the idle device opens, and the watcher joins the
    // "server" channel before any server opens, so the first Listening line is captured.
    void SetUp() override {
        kernel = std::make_shared<Device>();
        register_laser_server(*kernel);
        kernel->register_device("idle", class_entry<vantrel::testing::IdleDevice>("Idle"));
        OpenArgs args;
        args.keywords.set("uid", 1);
        device = kernel->device_instance_open("idle", "1", std::move(args));
        device->add_watcher("server", server_lines.watcher());
        emulator = std::make_shared<FakeEmulator>();
    }
    void TearDown() override { testing::close_device(*kernel, *device); }

    // Sets port 0 after the caller's keywords, so any port given is replaced and the system
    // chooses. A second server on the same device needs its own instance name.
    std::shared_ptr<LaserServer> open(OpenArgs args, std::string instance = "LaserServer") {
        args.keywords.set("port", 0);
        return device->using_as<LaserServer>("module", LaserServer::registry_name,
                                             std::move(args), OpenOptions{instance, {}});
    }
    static OpenArgs tcp_args() {
        OpenArgs args;
        args.keywords.set("tcp", true);
        return args;
    }
    static OpenArgs udp_args() {
        OpenArgs args;
        args.keywords.set("tcp", false);
        return args;
    }
    // Counts threads whose names start with "LaserServer" or "jog", leaving out other threads of
    // the device such as its scheduler.
    std::size_t server_threads() const {
        std::size_t n = 0;
        for (const auto& name : device->instance_names("thread"))
            if (name.rfind("LaserServer", 0) == 0 || name.rfind("jog", 0) == 0)
                ++n;
        return n;
    }

    std::shared_ptr<Device> kernel;
    std::shared_ptr<Device> device;
    std::shared_ptr<FakeEmulator> emulator;
    // Every line the server writes on the device's "server" channel.
    CaptureWatcher server_lines;
};

// With a greeting set the client receives it first; client bytes go to the rx channel, text
// written to tx goes to the client, and both directions are logged escaped with an arrow.
TEST_F(LaserServerTest, TcpGreetsAndBridgesChannelsBothWays) {
    auto args = tcp_args();
    args.keywords.set("greet", std::string("hi\r\n"));
    args.keywords.set("received_channel", std::string("rx"));
    args.keywords.set("send_channel", std::string("tx"));
    CaptureWatcher received;
    device->add_watcher("rx", received.watcher());
    auto server = open(std::move(args));
    // A non-zero port shows the system's choice for port 0 was recorded.
    ASSERT_NE(server->bound_port(), 0);

    LoopbackClient client(SOCK_STREAM, server->bound_port());
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.read(4), "hi\r\n");
    client.send("?\n");
    ASSERT_TRUE(eventually([&] { return joined(received) == "?\n"; }));
    EXPECT_TRUE(has_prefix(server_lines, "Socket Connected: 127.0.0.1:"));
    EXPECT_TRUE(has_line(server_lines, "--> ?\\n")) << "received bytes are shown escaped";

    device->channel("tx")("ok\r\n");
    EXPECT_EQ(client.read(4), "ok\r\n");
    EXPECT_TRUE(has_line(server_lines, "<-- ok\\r\\n"));
    // The listening line holds two spaces after "Listening", matched as written.
    EXPECT_TRUE(
        has_line(server_lines, fmt::format("Listening  on port {}...", server->bound_port())));
}

TEST_F(LaserServerTest, EachTcpClientGetsItsOwnRepliesAndErrorsKeepTheConnection) {
    auto args = tcp_args();
    args.keywords.set("pipe", std::shared_ptr<Object>(emulator));
    auto server = open(std::move(args));
    LoopbackClient first(SOCK_STREAM, server->bound_port());
    LoopbackClient second(SOCK_STREAM, server->bound_port());
    ASSERT_TRUE(eventually([&] { return server->connection_count() == 2; }));
    // A connection is counted before its thread is started, so the count of threads may lag.
    EXPECT_TRUE(eventually([&] { return server_threads() == 3u; }))
        << "one listening thread and one per connection";

    // Each echo comes back on the socket that sent the piece, not on the other client.
    first.send("one");
    EXPECT_EQ(first.read(8), "echo:one");
    second.send("two");
    EXPECT_EQ(second.read(8), "echo:two");

    // The emulator throws for "boom"; the error text is logged on the server channel and the same
    // socket is still answered afterwards.
    second.send("boom");
    ASSERT_TRUE(eventually(
        [&] { return has_line(server_lines, "The emulator could not read 'boom'."); }));
    second.send("three");
    EXPECT_EQ(second.read(10), "echo:three") << "an emulator error does not end the connection";

    // Closing one client lowers the count and removes its thread, leaving the listener and the
    // other connection.
    first.close();
    ASSERT_TRUE(eventually([&] { return server->connection_count() == 1; }));
    ASSERT_TRUE(eventually([&] { return server_threads() == 2u; }))
        << "the closed connection's thread has ended and left the thread table";
}

TEST_F(LaserServerTest, UdpDatagramsReachTheirParserWholeAndRepliesReturnToTheSender) {
    // The data server is a plain UDP server; the jog server is a second instance with jog set,
    // whose pipe is given after opening through set_pipe.
    auto data_args = udp_args();
    data_args.keywords.set("pipe", std::shared_ptr<Object>(emulator));
    data_args.keywords.set("send_channel", std::string("tx"));
    auto data = open(std::move(data_args));
    auto jog_args = udp_args();
    jog_args.keywords.set("jog", true);
    auto jog = open(std::move(jog_args), "jog");
    jog->set_pipe(emulator);
    EXPECT_FALSE(data->jog());
    ASSERT_TRUE(eventually([&] { return has_line(server_lines, "UDP Socket Listening."); }));

    LoopbackClient sender(SOCK_DGRAM, data->bound_port());
    // A full-size datagram of zero bytes marked at both ends shows it arrives in one piece, zero
    // bytes included.
    std::string datagram(LaserServer::datagram_size, '\0');
    datagram[0] = 'A';
    datagram.back() = 'Z';
    sender.send(datagram);
    EXPECT_EQ(sender.read_datagram(), "cc");
    device->channel("tx")("late line");
    // With a send channel set, text written to tx goes to the peer that sent the last datagram.
    EXPECT_EQ(sender.read_datagram(), "late line") << "the send channel answers the last sender";

    LoopbackClient jogger(SOCK_DGRAM, jog->bound_port());
    jogger.send("\xa5\x50");
    EXPECT_EQ(jogger.read_datagram(), "jog-ack");

    // Exactly two calls: UDP data never goes through write, and each server passes its datagram
    // only to its own parser.
    auto calls = emulator->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "checksum");
    EXPECT_EQ(calls[0].second, datagram);
    EXPECT_EQ(calls[1].first, "jog");
    EXPECT_EQ(calls[1].second, "\xa5\x50");
}

// Without a pipe each datagram still reaches the received channel as its own line, and a second
// one is received after the first.
TEST_F(LaserServerTest, UdpWithoutPipeDropsDatagramsAndKeepsReceiving) {
    auto args = udp_args();
    args.keywords.set("received_channel", std::string("rx"));
    CaptureWatcher received;
    device->add_watcher("rx", received.watcher());
    auto server = open(std::move(args));
    LoopbackClient sender(SOCK_DGRAM, server->bound_port());
    sender.send("first");
    sender.send("second");
    EXPECT_TRUE(eventually([&] { return received.lines() == Lines{"first", "second"}; }));
}

struct BindFailureCase {
    // Becomes the suffix of each instantiated test's name.
    const char* name;
    bool tcp;
};

class LaserServerBindTest : public LaserServerTest,
                            public ::testing::WithParamInterface<BindFailureCase> {};

TEST_P(LaserServerBindTest, PortInUseFailsTheOpenAndSaysSo) {
    // The port is taken by a socket of our own, bound the same way the server would bind.
    int type = GetParam().tcp ? SOCK_STREAM : SOCK_DGRAM;
    // Binding loopback port 0 lets the system choose a free port; for TCP the socket also listens
    // so the port is in active use.
    int holder = ::socket(AF_INET, type, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (GetParam().tcp) {
        ASSERT_EQ(::listen(holder, 1), 0);
    }
    // getsockname reads back the chosen port for the server to collide with.
    socklen_t size = sizeof addr;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &size);

    OpenArgs args;
    args.keywords.set("tcp", GetParam().tcp);
    args.keywords.set("port", static_cast<int>(ntohs(addr.sin_port)));
    // Uses device->open directly because open() would force port 0; the failure must leave no
    // module behind and no server thread running.
    EXPECT_THROW(device->open("module", LaserServer::registry_name, std::move(args)),
                 link::SocketError);
    EXPECT_TRUE(has_line(server_lines, "Could not start listening."));
    EXPECT_FALSE(device->find("module", LaserServer::registry_name));
    EXPECT_EQ(server_threads(), 0u);
    ::close(holder);
}

// Runs the bind-failure test once for TCP and once for UDP, named by the case's name.
INSTANTIATE_TEST_SUITE_P(Protocols, LaserServerBindTest,
                         ::testing::Values(BindFailureCase{"tcp", true},
                                           BindFailureCase{"udp", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row sets one bad keyword: a port of -1 or 65536, a port as text, or tcp as a number; each
// open must throw ValueError. An address setting that is not an address fails the open too and
// leaves no module registered.
TEST_F(LaserServerTest, BadOptionsAndAddressesAreRefusedWithAMessage) {
    struct Row {
        const char* name;
        std::function<void(OpenArgs&)> set;
    };
    const Row rows[] = {
        {"port below range", [](OpenArgs& a) { a.keywords.set("port", -1); }},
        {"port above range", [](OpenArgs& a) { a.keywords.set("port", 65536); }},
        {"port as text", [](OpenArgs& a) { a.keywords.set("port", std::string("23")); }},
        {"tcp as number", [](OpenArgs& a) { a.keywords.set("tcp", 1); }},
    };
    // The rows use device->open directly so the bad port is not replaced by 0.
    for (const auto& row : rows) {
        OpenArgs args;
        row.set(args);
        EXPECT_THROW(device->open("module", LaserServer::registry_name, std::move(args)),
                     ValueError)
            << row.name;
    }
    device->set_attr(LaserServer::address_setting, Value(std::string("every interface")));
    EXPECT_THROW(open(tcp_args()), ValueError);
    EXPECT_FALSE(device->find("module", LaserServer::registry_name));
}

TEST_F(LaserServerTest, BadPeersNeverStopTheServer) {
    auto args = tcp_args();
    args.keywords.set("pipe", std::shared_ptr<Object>(emulator));
    auto server = open(std::move(args));
    const auto port = server->bound_port();

    // A megabyte without a line end is handed on in reads of at most 1024 bytes.
    emulator->answer = false;
    {
        LoopbackClient flood(SOCK_STREAM, port);
        flood.send(std::string(1 << 20, 'x'));
        // Every byte reaches the emulator, and no single write carries more than read_size bytes.
        EXPECT_TRUE(eventually([&] { return emulator->bytes_written() == (1u << 20); }));
        for (const auto& [kind, data] : emulator->calls())
            EXPECT_LE(data.size(), LaserServer::read_size);
        flood.reset();
    }
    emulator->answer = true;
    {
        // A client that sends part of a message and is reset must not stay counted.
        LoopbackClient abrupt(SOCK_STREAM, port);
        abrupt.send("half");
        abrupt.reset();
    }
    ASSERT_TRUE(eventually([&] { return server->connection_count() == 0; }));

    // More connections than allowed: the extra ones are closed at once.
    std::vector<std::unique_ptr<LoopbackClient>> crowd;
    // max_connections plus four clients; the four past the limit are closed once accepted, so the
    // last client sees its connection end.
    for (std::size_t i = 0; i < LaserServer::max_connections + 4; ++i)
        crowd.push_back(std::make_unique<LoopbackClient>(SOCK_STREAM, port));
    ASSERT_TRUE(
        eventually([&] { return has_prefix(server_lines, "Too many connections: 127.0.0.1:"); }));
    EXPECT_EQ(server->connection_count(), LaserServer::max_connections);
    EXPECT_TRUE(crowd.back()->sees_end());
    // Closing the whole crowd frees every slot, and a fresh client is then served normally.
    crowd.clear();
    ASSERT_TRUE(eventually([&] { return server->connection_count() == 0; }));

    LoopbackClient after(SOCK_STREAM, port);
    after.send("still");
    EXPECT_EQ(after.read(10), "echo:still");
}

// Idle peers must not lock everyone out: with every slot taken, the longest-idle one (past
// the timeout, here none at all) makes way. A flood is shown as a few lines and a count.
TEST_F(LaserServerTest, IdlePeersGiveWayAndAFloodIsShownInBrief) {
    // An idle timeout of 0 makes every connected peer idle long enough to give way.
    device->set_attr(LaserServer::idle_timeout_setting, Value(0.0));
    auto args = tcp_args();
    args.keywords.set("pipe", std::shared_ptr<Object>(emulator));
    auto server = open(std::move(args));
    const auto port = server->bound_port();
    std::vector<std::unique_ptr<LoopbackClient>> crowd;
    // Slots fill one at a time, each waited for, so crowd[0] is the first accepted.
    for (std::size_t i = 0; i < LaserServer::max_connections; ++i) {
        crowd.push_back(std::make_unique<LoopbackClient>(SOCK_STREAM, port));
        ASSERT_TRUE(eventually([&] { return server->connection_count() == i + 1; }));
    }
    // Every client but crowd[0] sends one byte, so crowd[0] is the only peer that never sent and
    // bytes_written reaches crowd.size() - 1.
    for (std::size_t i = 1; i < crowd.size(); ++i)
        crowd[i]->send("x");
    ASSERT_TRUE(eventually([&] { return emulator->bytes_written() == crowd.size() - 1; }));

    // With every slot taken, the newcomer gets crowd[0]'s place, logged as a "Connection to" line
    // and without any "Too many connections" line.
    LoopbackClient newcomer(SOCK_STREAM, port);
    ASSERT_TRUE(eventually([&] { return has_prefix(server_lines, "Connection to 127.0.0.1:"); }));
    EXPECT_TRUE(crowd[0]->sees_end()) << "the peer that never sent gives way";
    EXPECT_FALSE(has_prefix(server_lines, "Too many connections"));
    newcomer.send("hello");
    EXPECT_EQ(newcomer.read(10), "echo:hello");

    emulator->answer = false;
    const std::size_t flood = 1 << 20;
    newcomer.send(std::string(flood, 'z'));
    // Bytes so far: crowd.size() - 1 single bytes, 5 for "hello", then the flood, so crowd.size()
    // + 4 + flood.
    ASSERT_TRUE(eventually([&] { return emulator->bytes_written() == crowd.size() + 4 + flood; }));
    ASSERT_TRUE(eventually([&] { return has_prefix(server_lines, "--> ... "); }));
    // Sums the length of every logged received line; a shortened log keeps their total below a
    // tenth of the flood.
    std::size_t echoed = 0, echo_lines = 0;
    for (const auto& line : server_lines.lines())
        if (line.rfind("--> ", 0) == 0) {
            ++echo_lines;
            echoed += line.size();
        }
    EXPECT_LT(echoed, flood / 10) << echo_lines << " echo lines";
}

// A short answer to every piece of a stream is shown like the stream: the first few, then,
// once the burst pauses, a count and the last one.
TEST_F(LaserServerTest, AnswersToAFloodAreShownInBrief) {
    auto answers = std::make_shared<ShortAnswers>();
    auto args = tcp_args();
    args.keywords.set("pipe", std::shared_ptr<Object>(answers));
    auto server = open(std::move(args));
    LoopbackClient client(SOCK_STREAM, server->bound_port());
    const std::size_t flood = 256 * 1024;
    client.send(std::string(flood, 'z'));
    // Waits until ShortAnswers has been handed every byte of the flood.
    ASSERT_TRUE(eventually([&] { return answers->bytes == flood; }));
    // Every answer is accounted for, shown or counted, once its burst has paused; a loaded
    // machine may split the flood in several bursts.
    std::size_t answer_lines = 0;
    // A plain answer line counts one; a line "<-- ... N more" counts N, since sscanf returns 1
    // only when the text matches up to the number. answer_lines is reset on each call because
    // eventually may call the lambda many times.
    auto accounted = [&] {
        std::size_t n = 0;
        answer_lines = 0;
        for (const auto& line : server_lines.lines()) {
            if (line.rfind("<-- ", 0) != 0)
                continue;
            ++answer_lines;
            std::size_t more = 0;
            n += std::sscanf(line.c_str(), "<-- ... %zu more", &more) == 1 ? more : 1;
        }
        return n;
    };
    ASSERT_TRUE(eventually([&] { return accounted() == answers->pieces; }));
    EXPECT_TRUE(has_prefix(server_lines, "<-- ... "));
    // Fewer answer lines than a tenth of the answers shows the answers were shortened.
    EXPECT_LT(answer_lines, answers->pieces / 10);
}

// A peer that sends nothing for half a minute gives way to a new one, unless the device says
// otherwise.
TEST_F(LaserServerTest, IdlePeersGiveWayAfterHalfAMinuteByDefault) {
    // The default idle timeout is read from the device once the server is open.
    auto server = open(tcp_args());
    EXPECT_EQ(device->handle<double>(LaserServer::idle_timeout_setting).get(), 30.0);
}

// A TCP and a UDP server run under a booted device with two silent clients; stopping the device
// must end every thread well before the next 2 s tick.
TEST_F(LaserServerTest, ShutdownWithIdleClientsJoinsEveryThreadPromptly) {
    auto server = open(tcp_args());
    auto udp = open(udp_args(), "LaserServer-udp");
    // boot starts the scheduler thread, one of the five threads counted below.
    device->boot();
    LoopbackClient idle(SOCK_STREAM, server->bound_port());
    LoopbackClient other(SOCK_STREAM, server->bound_port());
    ASSERT_TRUE(eventually([&] { return server->connection_count() == 2; }));
    const auto listening = fmt::format("Listening  on port {}...", server->bound_port());
    // Once at the start and once after each connection; a fourth needs a 2 s tick.
    ASSERT_TRUE(eventually([&] { return count_line(server_lines, listening) >= 3; }));
    ASSERT_TRUE(eventually([&] { return count_line(server_lines, listening) >= 4; }, 6s))
        << "the listening line comes back every 2 s";
    EXPECT_EQ(server->connection_count(), 2u) << "idle peers stay connected past a tick";

    // Handles are gathered before stop so each thread can still be checked once it has ended.
    std::vector<std::shared_ptr<ThreadHandle>> threads;
    for (const auto& name : device->instance_names("thread"))
        if (auto t = device->find_as<ThreadHandle>("thread", name))
            threads.push_back(t);
    ASSERT_EQ(threads.size(), 5u) << "scheduler, listener, two connections, UDP receiver";

    // Times stop until the scheduler thread ends, waiting at most 10 s.
    auto start = std::chrono::steady_clock::now();
    device->stop();
    ASSERT_TRUE(device->scheduler_thread()->wait_for(10.0));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 1500ms) << "woken at once, not at the next 2 s tick";
    for (const auto& t : threads)
        EXPECT_TRUE(t->finished()) << t->name();
    // The idle client sees its connection end, and no line starting "Still waiting" is logged.
    EXPECT_TRUE(idle.sees_end());
    EXPECT_FALSE(has_prefix(server_lines, "Still waiting"));
}

} // namespace
} // namespace vantrel::laser
