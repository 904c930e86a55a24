/*
 * Holds bytes in four strings under three mutexes. append() and preempt() add to the queue and the
 * preempt string, and stage() moves those into the buffer and the realtime buffer. The sender
 * takes chunks with next_chunk(), realtime bytes first, checks them with first_sighting() and
 * removes what was sent with consume(). A generation number, raised by abort() and clear(), makes
 * a consume() for a chunk taken before the drop do nothing.
 */
#include "devices/link/send_queue.h"

#include <algorithm>

namespace vantrel::link {

void SendQueue::append(std::string_view bytes) {
    std::lock_guard lock(queue_mutex_);
    queue_.append(bytes);
}

void SendQueue::preempt(std::string_view bytes) {
    std::lock_guard lock(preempt_mutex_);
    preempt_.append(bytes);
}

// Each part is locked in turn rather than together, so the sum may mix moments. The realtime
// buffer is not counted here.
std::size_t SendQueue::length() const {
    std::size_t n = 0;
    {
        std::lock_guard lock(preempt_mutex_);
        n += preempt_.size();
    }
    {
        std::lock_guard lock(queue_mutex_);
        n += queue_.size();
    }
    std::lock_guard lock(buffers_mutex_);
    return n + buffer_.size();
}

// Counts the queue and both buffers, but leaves out unstaged preempted bytes.
std::size_t SendQueue::buffered() const {
    std::size_t n = 0;
    {
        std::lock_guard lock(queue_mutex_);
        n += queue_.size();
    }
    std::lock_guard lock(buffers_mutex_);
    return n + buffer_.size() + realtime_buffer_.size();
}

std::string SendQueue::snapshot() const {
    // scoped_lock takes all three mutexes without risk of deadlock. The snapshot lists the buffer,
    // then preempted bytes, then the queue; the realtime buffer is not included.
    std::scoped_lock lock(preempt_mutex_, queue_mutex_, buffers_mutex_);
    return buffer_ + preempt_ + queue_;
}

bool SendQueue::has_realtime() const {
    {
        std::lock_guard lock(preempt_mutex_);
        if (!preempt_.empty())
            return true;
    }
    std::lock_guard lock(buffers_mutex_);
    return !realtime_buffer_.empty();
}

// The buffers mutex is always taken inside the queue or preempt mutex, never the other way round.
// The return value reports only whether queued bytes moved; staging preempted bytes does not
// count.
bool SendQueue::stage() {
    bool moved = false;
    {
        std::lock_guard queue_lock(queue_mutex_);
        if (!queue_.empty()) {
            std::lock_guard lock(buffers_mutex_);
            buffer_ += queue_;
            queue_.clear();
            moved = true;
        }
    }
    std::lock_guard preempt_lock(preempt_mutex_);
    if (!preempt_.empty()) {
        std::lock_guard lock(buffers_mutex_);
        realtime_buffer_ += preempt_;
        preempt_.clear();
    }
    return moved;
}

std::optional<QueuedChunk> SendQueue::next_chunk() const {
    std::lock_guard lock(buffers_mutex_);
    // The id carries the buffer kind, the bytes already consumed from it and the generation, so
    // each chunk position gets a different id.
    if (!realtime_buffer_.empty())
        return QueuedChunk{take_chunk(realtime_buffer_, padding_),
                           {true, realtime_dropped_, generation_}};
    if (!buffer_.empty())
        return QueuedChunk{take_chunk(buffer_, padding_), {false, buffer_dropped_, generation_}};
    return std::nullopt;
}

bool SendQueue::first_sighting(const ChunkId& id) {
    std::lock_guard lock(buffers_mutex_);
    // Each buffer keeps its own last-seen id, so this returns true once for each id.
    auto& done = marker_done_[id.realtime ? 1 : 0];
    if (done == id)
        return false;
    done = id;
    return true;
}

void SendQueue::consume(const ChunkId& id, std::size_t count) {
    std::lock_guard lock(buffers_mutex_);
    // A chunk taken before an abort or clear is stale and is ignored.
    if (id.generation != generation_)
        return;
    std::string& from = id.realtime ? realtime_buffer_ : buffer_;
    // The erase is capped at the buffer's size, but the dropped count grows by the full `count`.
    from.erase(0, std::min(count, from.size()));
    (id.realtime ? realtime_dropped_ : buffer_dropped_) += count;
}

// Keeps realtime and preempted bytes, unlike clear(). Both return only the queue and buffer bytes
// they dropped.
std::size_t SendQueue::abort() {
    std::scoped_lock lock(queue_mutex_, buffers_mutex_);
    const std::size_t dropped = queue_.size() + buffer_.size();
    queue_.clear();
    buffer_.clear();
    ++generation_;
    return dropped;
}

std::size_t SendQueue::clear() {
    std::scoped_lock lock(preempt_mutex_, queue_mutex_, buffers_mutex_);
    const std::size_t dropped = queue_.size() + buffer_.size();
    queue_.clear();
    buffer_.clear();
    realtime_buffer_.clear();
    preempt_.clear();
    ++generation_;
    return dropped;
}

} // namespace vantrel::link
