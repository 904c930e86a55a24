#pragma once
// The bytes a controller has been given and not yet sent, in four parts: what writers queued
// (the queue), what realtime writers put in front of it (the preempt queue), and the two send
// buffers the sender takes chunks from (realtime first). Writers touch only the queues, under
// their own locks, so a write never waits for the port; the sender moves queued bytes into the
// buffers between chunks. Every method may be called from any thread.
#include "devices/link/chunker.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::link {

// Which chunk the sender holds: its buffer, how many bytes that buffer had dropped before it,
// and how many aborts had happened. A chunk taken before an abort never cuts into newer bytes.
struct ChunkId {
    bool realtime = false;
    std::uint64_t offset = 0;
    std::uint64_t generation = 0;
    bool operator==(const ChunkId&) const = default;
};

struct QueuedChunk {
    ChunkPlan plan;
    ChunkId id;
};

class SendQueue {
public:
    explicit SendQueue(Padding padding = Padding::WholePackets)
        : padding_(padding) {}

    void append(std::string_view bytes);
    // Ahead of everything queued, behind earlier realtime bytes: realtime writes go out in the
    // order they were made (a pause and then a resume must not reach the board the other way
    // round, which would leave it paused).
    void preempt(std::string_view bytes);

    // Queued and buffered bytes the job still waits for (the realtime buffer is not the job's).
    // Read in the order bytes move, so a move between two reads can only count bytes twice,
    // never miss them: a waiting job is never released early.
    std::size_t length() const;
    // Everything but the preempt queue: the figure a controller shows as its buffer.
    std::size_t buffered() const;
    // What would go out next, in order, taken under every lock at once so that no byte is
    // caught between two parts: the send buffer, then the preempt queue, then the queue.
    std::string snapshot() const;
    bool has_realtime() const;

    // Moves the queues into the send buffers; true when normal bytes moved.
    bool stage();
    // The next chunk, realtime first; none when both buffers are empty.
    std::optional<QueuedChunk> next_chunk() const;
    // True the first time it is asked for a chunk: a chunk held back (by a pause) and taken
    // again must not act on its marker twice.
    bool first_sighting(const ChunkId& id);
    // Drops a sent chunk's bytes from the front of its buffer, unless an abort came between.
    void consume(const ChunkId& id, std::size_t count);

    // Drops the queue and the send buffer (not the realtime bytes); gives the count dropped.
    std::size_t abort();
    // Drops everything; gives the count of normal (queue and send buffer) bytes dropped.
    std::size_t clear();

private:
    const Padding padding_;
    mutable std::mutex queue_mutex_;
    std::string queue_;
    mutable std::mutex preempt_mutex_;
    std::string preempt_;
    // Lock order: preempt, queue, buffers.
    mutable std::mutex buffers_mutex_;
    std::string buffer_;
    std::string realtime_buffer_;
    std::uint64_t generation_ = 0;
    std::uint64_t buffer_dropped_ = 0;
    std::uint64_t realtime_dropped_ = 0;
    // Per buffer (0 normal, 1 realtime), the chunk whose marker has been acted on.
    std::optional<ChunkId> marker_done_[2];
};

} // namespace vantrel::link
