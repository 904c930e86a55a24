// Bytes a G-code sender pushes through one loopback TCP connection into the server's pipe,
// with every piece also shown on the "server" channel: the figure to hold against a sender's
// line rate (a GRBL stream is a few kB/s).
#include "bench/loopback_tcp.h"
#include "kernel/device.h"
#include "kernel/thread_registry.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace vantrel;
using namespace vantrel::laser;

class CountingPipe : public Module, public ServerPipe {
public:
    void write(std::string_view data, const ServerReply&, const ServerElements&) override {
        bytes.fetch_add(data.size());
    }
    std::atomic<std::size_t> bytes{0};
};

void BM_TcpIntoPipe(benchmark::State& state) {
    auto kernel = std::make_shared<Device>();
    auto pipe = std::make_shared<CountingPipe>();
    auto server = bench::open_loopback_server(*kernel, pipe);
    int fd = bench::connect_loopback_tcp(server->bound_port());
    const std::string block(static_cast<std::size_t>(state.range(0)), 'G');
    std::size_t sent = 0;
    for (auto _ : state) {
        sent += static_cast<std::size_t>(::send(fd, block.data(), block.size(), MSG_NOSIGNAL));
        while (pipe->bytes.load() < sent)
            std::this_thread::yield();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(sent));
    ::close(fd);
    kernel->close("module", LaserServer::registry_name);
    ThreadRegistry::instance().wait_all();
}
BENCHMARK(BM_TcpIntoPipe)->Arg(64)->Arg(1024)->Arg(16384)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
