#pragma once
// Named text streams of a device: the program's log and text output. A channel exists apart
// from its watchers, so writers and watchers come and go in any order. A channel may keep its
// last lines and a greeting for watchers that arrive late.
//
// Writers on several threads may interleave whole messages. Watchers run on the writer's thread,
// outside every lock (a watcher may write other channels or add and remove watchers); a watcher
// that touches the GUI hands the work over itself.
#include "kernel/base/ordered_map.h"
#include "kernel/base/value.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Identity of a watcher: std::function cannot be compared, so the adder names it by an owner
// and a tag. Adding the same key twice is ignored; removing goes by key.
struct WatcherKey {
    const void* owner = nullptr;
    std::string tag;
    friend bool operator==(const WatcherKey&, const WatcherKey&) = default;
};

struct Watcher {
    WatcherKey key;
    std::function<void(std::string_view)> fn;
    // When set, the watcher is skipped once the guarded object is gone.
    std::optional<std::weak_ptr<const void>> guard;

    bool alive() const { return !guard || !guard->expired(); }
};

namespace detail {
struct ChannelRecord;
}

// The send function of one channel. Its identity is stable for the device's life.
class Channel {
public:
    explicit Channel(std::shared_ptr<detail::ChannelRecord> record);
    void operator()(std::string_view message) const;
    // Writers of non-text values pass them through their display form.
    void write(const Value& value) const;
    const std::string& name() const;

private:
    std::shared_ptr<detail::ChannelRecord> record_;
};

using ChannelPtr = std::shared_ptr<Channel>;

// A device's channel tables: channels, watchers, buffers and greetings by name.
class ChannelHub {
public:
    ChannelHub() = default;
    ChannelHub(const ChannelHub&) = delete;
    ChannelHub& operator=(const ChannelHub&) = delete;
    // A channel kept by a writer after its device is gone reaches no watchers.
    ~ChannelHub();

    // The channel of that name, created on first call; the first call's buffer size holds. A
    // greeting stored before creation is sent through the new channel at once.
    ChannelPtr channel_open(std::string_view name, std::size_t buffer = 0);
    // The channel when it has been opened, else nothing.
    ChannelPtr find_channel(std::string_view name) const;
    // Appends the watcher unless one with its key already watches `name`; the new watcher
    // alone then receives the greeting and the buffered lines, oldest first.
    void add_watcher(std::string_view name, Watcher watcher);
    void remove_watcher(std::string_view name, const WatcherKey& key);
    // Stores the greeting; an open channel sends it at once.
    void add_greet(std::string_view name, std::string text);
    std::vector<std::string> channel_names() const;

private:
    std::shared_ptr<detail::ChannelRecord> record(std::string_view name);

    mutable std::mutex mutex_;
    OrderedMap<std::string, std::shared_ptr<detail::ChannelRecord>> records_;
};

// A watcher that keeps what it is sent, for tests and for the console's channel save.
class CaptureWatcher {
public:
    Watcher watcher(std::string tag = "capture");
    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace vantrel
