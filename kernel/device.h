#pragma once
// A device: a cluster of modules that serves one purpose. The kernel is the root device (uid 0)
// and holds the classes; every device opens instances of them by name, keeps its scheduled
// jobs, channels and settings, runs one scheduler thread and ends with a fixed shutdown.
//
// Locks: a process-wide recursive lifecycle lock around open and close, so two threads opening
// one name never build it twice; short locks for the instance table, the jobs and the channels.
// None is held while a thread is joined or a hook of another object waits.
#include "kernel/base/clock.h"
#include "kernel/base/errors.h"
#include "kernel/base/ordered_map.h"
#include "kernel/base/value.h"
#include "kernel/channels.h"
#include "kernel/job.h"
#include "kernel/module.h"
#include "kernel/open_args.h"
#include "kernel/preferences.h"
#include "kernel/registry.h"
#include "kernel/thread_registry.h"

#include <any>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

using ControlFunction = std::function<void(std::span<const Value>)>;
// Where the root delivers signals (the signal hub plugs in here); unset, signals go nowhere.
using SignalSink = std::function<void(const std::string& code, const std::vector<Value>& values)>;

// A named function of a device, held as a "control" instance.
class Control : public Object {
public:
    Control(std::string name, ControlFunction fn)
        : name_(std::move(name))
        , fn_(std::move(fn)) {}
    void operator()(std::span<const Value> args) const {
        if (fn_)
            fn_(args);
    }
    std::string repr() const override { return "Control(" + name_ + ")"; }

private:
    std::string name_;
    ControlFunction fn_;
};

// What a device type's factory reads from its open arguments: the root as positional 0 (a
// Device*, the opener when absent), the keyword "uid" (int) and the keyword "config" (the store,
// a std::shared_ptr<SettingsStore>).
struct DeviceArgs {
    Device* root;
    int uid;
    std::shared_ptr<SettingsStore> config;
};
DeviceArgs device_args(Device& opener, const OpenArgs& args);

class Device : public Module, public Preferences, public Stoppable, public Bootable {
public:
    // `root` null makes the device its own root (the kernel). Settings live in the group named
    // by the uid, or at the store's root for uid 0.
    explicit Device(Device* root = nullptr, int uid = 0,
                    std::shared_ptr<SettingsStore> config = nullptr);
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    Device& device_root() const { return *device_root_.load(std::memory_order_acquire); }
    bool is_root() const { return &device_root() == this; }
    int uid() const { return uid_; }

    std::string device_name() const;
    std::string device_version() const;
    std::string device_location() const;
    void set_device_name(std::string text);
    void set_device_version(std::string text);
    void set_device_location(std::string text);

    // "Project" for the root, else "device_name:uid".
    std::string str() const override;
    std::string repr() const override;

    // The clock of the root; jobs run on it. Tests install a FakeClock on the root.
    const Clock& clock() const;
    void set_clock(const Clock& clock);

    // The root's translation of a kernel message; the identity unless the kernel overrides it.
    virtual std::string translate(std::string_view text) const;
    // translate(state_text(state)), "" for a value that is not a state.
    std::string get_text_thread_state(int state) const;

    // --- registry (always the root's) ---
    Registry& registry() const;
    // Stores the class, replacing an entry of that name in place, then runs its sub_register
    // with this device.
    void register_class(std::string_view kind, std::string_view name, ClassEntry entry);
    void register_module(std::string_view name, ClassEntry entry);
    void register_device(std::string_view name, ClassEntry entry);
    void register_pipe(std::string_view name, ClassEntry entry);
    void register_modification(std::string_view name, ClassEntry entry);
    void register_effect(std::string_view name, ClassEntry entry);

    // --- instances ---
    // The instance of `kind` under the instance name (default: `name`, with ":sub" appended
    // when a sub name is given). An existing instance gets restore(args) when it offers it and
    // is returned; otherwise the root's class is built, attached with this device's "open"
    // channel and only then added, so find() does not see it during its initialize. Throws
    // LookupError for an unregistered kind or name, and adds nothing when building or
    // attaching throws.
    std::shared_ptr<Object> open(std::string_view kind, std::string_view name, OpenArgs args = {},
                                 OpenOptions options = {});
    // The same with the class given rather than looked up in the registry: a device type opens
    // its own modules this way, so a class another type registers under the same name never
    // replaces them. `kind` and `name` only name the instance and the messages.
    std::shared_ptr<Object> open_class(std::string_view kind, std::string_view name,
                                       const ClassEntry& entry, OpenArgs args = {},
                                       OpenOptions options = {});
    // The same as open: the instance, opened if need be.
    std::shared_ptr<Object> use(std::string_view kind, std::string_view name, OpenArgs args = {},
                                OpenOptions options = {}) {
        return open(kind, name, std::move(args), std::move(options));
    }
    template <class T>
    std::shared_ptr<T> using_as(std::string_view kind, std::string_view name, OpenArgs args = {},
                                OpenOptions options = {}) {
        return std::dynamic_pointer_cast<T>(open(kind, name, std::move(args), std::move(options)));
    }
    std::shared_ptr<Object> find(std::string_view kind, std::string_view instance_name) const;
    template <class T>
    std::shared_ptr<T> find_as(std::string_view kind, std::string_view instance_name) const {
        return std::dynamic_pointer_cast<T>(find(kind, instance_name));
    }
    // Table changes without lifecycle calls. remove of an absent name does nothing.
    void add(std::string_view kind, std::string_view instance_name, std::shared_ptr<Object> object);
    std::shared_ptr<Object> remove(std::string_view kind, std::string_view instance_name);
    // When present: the instance's own close() when it offers one, removal, then detach with
    // this device's "close" channel.
    void close(std::string_view kind, std::string_view instance_name);

    bool has_instance_kind(std::string_view kind) const;
    std::vector<std::string> instance_kinds() const;
    std::vector<std::string> instance_names(std::string_view kind) const;

    std::shared_ptr<Device> device_instance_open(std::string_view type,
                                                 std::optional<std::string> instance_name = {},
                                                 OpenArgs args = {});
    void device_instance_close(std::string_view name) { close("device", name); }
    void device_instance_remove(std::string_view name) { remove("device", name); }
    std::shared_ptr<Module> module_instance_open(std::string_view name, OpenArgs args = {},
                                                 std::optional<std::string> instance_name = {});
    void module_instance_close(std::string_view name) { close("module", name); }
    void module_instance_remove(std::string_view name) { remove("module", name); }
    void pipe_instance_open(std::string_view name, std::optional<std::string> instance_name = {});
    void control_instance_add(std::string_view name, ControlFunction fn);
    void control_instance_remove(std::string_view name) { remove("control", name); }
    void thread_instance_add(std::string_view name, std::shared_ptr<ThreadHandle> thread);
    void thread_instance_remove(std::string_view name) { remove("thread", name); }

    // Calls the control of that name; an unknown name does nothing.
    void execute(std::string_view control, std::span<const Value> args = {});
    // The state of the named thread instance, STATE_UNKNOWN when it has none.
    int get_state(std::string_view thread_name) const;

    // --- jobs ---
    JobList& jobs() { return jobs_; }
    // A bare job appended at once; the caller ends it with cancel().
    std::shared_ptr<Job> add_job(std::function<void()> run, double interval = 1.0,
                                 std::optional<int> times = std::nullopt);
    // Puts the job on this device's clock and list.
    bool schedule_job(std::shared_ptr<Job> job);
    bool unschedule_job(const Job& job) { return jobs_.remove(job); }
    // One scheduler pass at `now`. The scheduler thread calls it; tests call it directly.
    void run_pass(TimePoint now);

    // --- channels ---
    ChannelHub& channels() { return channels_; }
    ChannelPtr channel_open(std::string_view name, std::size_t buffer = 0);
    Channel& channel(std::string_view name) { return *channel_open(name); }
    void add_watcher(std::string_view name, Watcher watcher);
    void remove_watcher(std::string_view name, const WatcherKey& key);
    void add_greet(std::string_view name, std::string text);

    // --- signals ---
    // Sends the code with its values: a child prefixes its uid ("1;code") and hands it to the
    // root; the root gives it to its signal sink. After detach it only writes
    // "Suspended Signal: <code> for <values>" to the detach channel.
    virtual void signal(const std::string& code, std::vector<Value> values = {});
    void set_signal_sink(SignalSink sink);
    bool signal_suspended() const;

    // --- lifecycle ---
    // Attached as a child of `root`: takes the root, registers the setting `quit` and sets it
    // false whatever was stored, then calls initialize_device.
    void attach(Device& root, const std::string& name, Channel& channel) override;
    // Suspends signals onto `channel`, then calls finalize_device.
    void detach(Device& root, Channel& channel) override;
    // Device hooks for subclasses (a plotter registers its settings and opens its modules).
    virtual void initialize_device(Device& root, Channel& channel) {}
    virtual void finalize_device(Device& root, Channel& channel) {}

    // --- threads, boot and shutdown ---
    // Starts `fn` on a thread named `name`, recorded as a "thread" instance while it runs. The
    // thread holds this device alive (when it is owned by a shared_ptr) to its end.
    std::shared_ptr<ThreadHandle> threaded(std::function<void()> fn, std::string name);
    // The scheduler thread, or null before boot.
    std::shared_ptr<ThreadHandle> scheduler_thread() const;
    // Starts the scheduler thread "Device<uid>" unless one is alive, adds the control
    // "Debug Device", then boots every module instance that can boot, in table order.
    void boot() override;
    // The scheduler loop: passes every 5 ms while active, none while paused; at the end the
    // shutdown with the root's "shutdown" channel.
    void run();
    void pause();
    void resume();
    void stop() override;
    // The fixed shutdown sequence, each step reported on `channel`. Runs on the scheduler
    // thread at the end of run(); the kernel adds its own steps around it.
    void shutdown(Channel& channel) override;
    // The channel the scheduler's end reports on: the root's "shutdown" channel.
    virtual Channel& shutdown_channel();
    // Blocks until the scheduler thread has ended (at once when there is none), writing a line
    // to `channel` every 10 s meanwhile.
    void wait_for_scheduler(Channel* channel = nullptr) const;

    // The "Debug Device" control: traces every module instance and the device itself into the
    // process-wide trace file.
    void enable_debug_trace();

private:
    // open and open_class: `given` is the class, or null to look `name` up.
    std::shared_ptr<Object> open_instance(std::string_view kind, std::string_view name,
                                          const ClassEntry* given, const OpenArgs& args,
                                          const OpenOptions& options);
    // Builds, attaches and adds one instance; the caller holds the lifecycle lock.
    std::shared_ptr<Object> build_instance(std::string_view kind, std::string_view name,
                                           const ClassEntry& entry, const std::string& instance,
                                           const OpenArgs& args);
    void say(Channel& channel, std::string_view format, std::initializer_list<Value> args) const;
    // Removes the entry and returns how many of its kind are left; nothing when the kind has
    // no table.
    std::optional<std::size_t> remove_counting(std::string_view kind, std::string_view name);
    std::optional<OrderedMap<std::string, std::shared_ptr<Object>>>
    take_kind(std::string_view kind);
    void wait_thread(const ThreadHandle& thread, Channel* channel) const;

    std::atomic<Device*> device_root_;
    const int uid_;
    Setting<std::string> device_name_;
    Setting<std::string> device_version_;
    Setting<std::string> device_location_;

    std::atomic<const Clock*> clock_;
    std::unique_ptr<Registry> registry_; // used on the root only

    mutable std::mutex instances_mutex_;
    OrderedMap<std::string, OrderedMap<std::string, std::shared_ptr<Object>>> instances_;

    JobList jobs_;
    ChannelHub channels_;

    mutable std::mutex signal_mutex_;
    SignalSink signal_sink_;
    std::optional<Channel> suspended_to_;
    std::atomic<bool> suspended_{false};

    mutable std::mutex thread_mutex_;
    std::shared_ptr<ThreadHandle> scheduler_;
    mutable std::mutex wake_mutex_;
    std::condition_variable wake_;
};

} // namespace vantrel
