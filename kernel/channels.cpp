/*
 * Keeps one record per channel name, created on first mention. Each record holds its own mutex,
 * watcher list, recent-line buffer, greeting and opened channel. A Channel shares its record, and
 * every write goes through send. send snapshots the watchers and buffers the line under the record
 * lock, then calls the watchers with no lock held. The hub mutex guards only the name table and is
 * released before any record mutex is taken.
 */
#include "kernel/channels.h"

#include "kernel/base/textform.h"

#include <algorithm>

namespace vantrel {
namespace detail {
struct ChannelRecord {
    explicit ChannelRecord(std::string n)
        : name(std::move(n)) {}
    const std::string name;
    std::mutex mutex;
    // Replaced, never changed in place: a write takes the current list with one pointer copy
    // and calls it outside the lock.
    std::shared_ptr<const std::vector<Watcher>> watchers = std::make_shared<std::vector<Watcher>>();
    // Oldest line at the front; it holds at most capacity lines, and none when capacity is 0.
    std::deque<std::string> buffer;
    std::size_t capacity = 0;
    std::optional<std::string> greet;
    ChannelPtr channel; // set once the channel is opened
};
} // namespace detail

namespace {
using detail::ChannelRecord;

void send(ChannelRecord& record, std::string_view message) {
    std::shared_ptr<const std::vector<Watcher>> watchers;
    {
        std::lock_guard lock(record.mutex);
        // The snapshot fixes this write's watcher set: a watcher added or removed by a callback
        // takes effect from the next write.
        watchers = record.watchers;
        if (record.capacity > 0) {
            record.buffer.emplace_back(message);
            while (record.buffer.size() > record.capacity)
                record.buffer.pop_front();
        }
    }
    for (const auto& w : *watchers)
        if (w.alive())
            w.fn(message);
}
} // namespace

Channel::Channel(std::shared_ptr<ChannelRecord> record)
    : record_(std::move(record)) {}
void Channel::operator()(std::string_view message) const {
    send(*record_, message);
}
void Channel::write(const Value& value) const {
    send(*record_, str_of(value));
}
const std::string& Channel::name() const {
    return record_->name;
}

ChannelHub::~ChannelHub() {
    for (auto& [name, r] : records_) {
        std::lock_guard lock(r->mutex);
        // Emptying the list is what leaves a channel kept by a writer with no one to reach.
        r->watchers = std::make_shared<std::vector<Watcher>>();
        r->channel.reset(); // the record owns its channel and the channel its record
    }
}

// Finds or creates the record under the hub lock, and the lock is released on return. This lets
// watchers and greetings be stored for a name before any channel is opened.
std::shared_ptr<ChannelRecord> ChannelHub::record(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto* r = records_.find(name))
        return *r;
    return records_.set(std::string(name), std::make_shared<ChannelRecord>(std::string(name)));
}

ChannelPtr ChannelHub::channel_open(std::string_view name, std::size_t buffer) {
    auto r = record(name);
    std::optional<std::string> greet;
    ChannelPtr channel;
    {
        std::lock_guard lock(r->mutex);
        // A repeated open returns the first channel and ignores its buffer size.
        if (r->channel)
            return r->channel;
        r->capacity = buffer;
        r->channel = std::make_shared<Channel>(r);
        channel = r->channel;
        greet = r->greet;
    }
    // The greeting is sent outside the lock and through send, so watchers added earlier receive
    // it.
    if (greet)
        (*channel)(*greet);
    return channel;
}

ChannelPtr ChannelHub::find_channel(std::string_view name) const {
    std::shared_ptr<ChannelRecord> r;
    {
        std::lock_guard lock(mutex_);
        if (auto* found = records_.find(name))
            r = *found;
    }
    // A lookup never creates a record, so unknown names leave the table unchanged.
    if (!r)
        return nullptr;
    std::lock_guard lock(r->mutex);
    return r->channel;
}

void ChannelHub::add_watcher(std::string_view name, Watcher watcher) {
    auto r = record(name);
    std::vector<std::string> replay;
    {
        std::lock_guard lock(r->mutex);
        auto same = [&](const Watcher& w) { return w.key == watcher.key; };
        // A duplicate key returns before any replay, so the existing watcher is not sent the old
        // lines again.
        if (std::any_of(r->watchers->begin(), r->watchers->end(), same))
            return;
        // Copied rather than appended in place, since sends in progress may still hold the old
        // list.
        auto grown = std::make_shared<std::vector<Watcher>>(*r->watchers);
        grown->push_back(watcher);
        r->watchers = std::move(grown);
        if (r->greet)
            replay.push_back(*r->greet);
        replay.insert(replay.end(), r->buffer.begin(), r->buffer.end());
    }
    for (const auto& line : replay)
        if (watcher.alive())
            watcher.fn(line);
}

void ChannelHub::remove_watcher(std::string_view name, const WatcherKey& key) {
    // Creates the record when the name is unknown; an unknown key leaves the list as it was.
    auto r = record(name);
    std::lock_guard lock(r->mutex);
    auto kept = std::make_shared<std::vector<Watcher>>(*r->watchers);
    std::erase_if(*kept, [&](const Watcher& w) { return w.key == key; });
    r->watchers = std::move(kept);
}

void ChannelHub::add_greet(std::string_view name, std::string text) {
    auto r = record(name);
    ChannelPtr channel;
    {
        std::lock_guard lock(r->mutex);
        r->greet = text;
        channel = r->channel;
    }
    if (channel)
        (*channel)(text);
}

std::vector<std::string> ChannelHub::channel_names() const {
    std::lock_guard lock(mutex_);
    // Includes names only watched or greeted and never opened, since those calls also create
    // records.
    return records_.keys();
}

Watcher CaptureWatcher::watcher(std::string tag) {
    return Watcher{WatcherKey{this, std::move(tag)},
                   [this](std::string_view line) {
                       std::lock_guard lock(mutex_);
                       lines_.emplace_back(line);
                   },
                   std::nullopt};
}

std::vector<std::string> CaptureWatcher::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void CaptureWatcher::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace vantrel
