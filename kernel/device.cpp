/*
 * Implements Device, a node in a tree of devices. The root owns the class registry, the clock,
 * text translation and the signal sink, and every other device forwards those to its root. Each
 * device keeps its own instances, per kind and per instance name, in instances_ under
 * instances_mutex_. Open and close are also serialised across all devices by one recursive
 * lifecycle mutex. A Module instance is attached when built and detached when closed. A device
 * that has itself been detached stops delivering signals and writes them as text to the channel it
 * was detached on.
 */
#include "kernel/device.h"

#include "kernel/base/errors.h"
#include "kernel/base/exception_hook.h"
#include "kernel/base/textform.h"
#include "kernel/interpreter_settings.h"
#include "kernel/state.h"
#include "kernel/trace.h"

#include <chrono>
#include <fmt/format.h>

namespace vantrel {
namespace {
// Recursive, so a factory, attach or close that runs under the lock can open or close further
// instances on the same thread without deadlocking.
std::recursive_mutex& lifecycle_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// uid 0 gets no settings path; any other uid uses its decimal text, so uid 7 gives "7".
std::optional<std::string> path_of_uid(int uid) {
    if (uid == 0)
        return std::nullopt;
    return std::to_string(uid);
}
} // namespace

DeviceArgs device_args(Device& opener, const OpenArgs& args) {
    // The first positional argument, if it is a Device*, becomes the root; otherwise the opener is
    // the root. uid defaults to 0 and config to null.
    return DeviceArgs{args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(0),
                      args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)};
}

// A null root makes the device its own root. Every device starts on the system clock.
Device::Device(Device* root, int uid, std::shared_ptr<SettingsStore> config)
    : Preferences(std::move(config), path_of_uid(uid), root)
    , device_root_(root ? root : this)
    , uid_(uid)
    , clock_(&Clock::system())
    , registry_(std::make_unique<Registry>()) {
    state = STATE_UNKNOWN;
    // The defaults go in before the handles are taken, so the three accessors below read and write
    // these same attributes.
    attributes().set("device_name", "Device");
    attributes().set("device_version", "0.0.0");
    attributes().set("device_location", "Kernel");
    device_name_ = handle<std::string>("device_name");
    device_version_ = handle<std::string>("device_version");
    device_location_ = handle<std::string>("device_location");
}

Device::~Device() = default;

std::string Device::device_name() const {
    return device_name_.get();
}
std::string Device::device_version() const {
    return device_version_.get();
}
std::string Device::device_location() const {
    return device_location_.get();
}
void Device::set_device_name(std::string text) {
    device_name_.set(std::move(text));
}
void Device::set_device_version(std::string text) {
    device_version_.set(std::move(text));
}
void Device::set_device_location(std::string text) {
    device_location_.set(std::move(text));
}

std::string Device::str() const {
    // uid 0 always shows as "Project". Otherwise the name and uid are joined, such as "Device:3".
    if (uid_ == 0)
        return "Project";
    return fmt::format("{}:{}", device_name(), uid_);
}

std::string Device::repr() const {
    return fmt::format("Device(uid='{}')", uid_);
}

// Only the root's clock is used. set_clock on a non-root device has no effect on what clock()
// returns for it.
const Clock& Device::clock() const {
    if (!is_root())
        return device_root().clock();
    return *clock_.load(std::memory_order_acquire);
}

void Device::set_clock(const Clock& clock) {
    // Only the address is kept, so the clock must outlive every device and job that uses it. The
    // release store pairs with the acquire load in clock().
    clock_.store(&clock, std::memory_order_release);
}

std::string Device::translate(std::string_view text) const {
    if (!is_root())
        return device_root().translate(text);
    return std::string(text);
}

std::string Device::get_text_thread_state(int state) const {
    auto text = state_text(state);
    // A number with no state text gives an empty string and is not passed to translate.
    return text ? translate(*text) : std::string();
}

// --- registry ---

Registry& Device::registry() const {
    // Every device in the tree registers into and looks up from the root's single registry.
    return *device_root().registry_;
}

void Device::register_class(std::string_view kind, std::string_view name, ClassEntry entry) {
    // The hook is copied out before the entry is moved into the registry. It runs after the add,
    // with the registering device.
    auto hook = entry.sub_register;
    registry().add(kind, name, std::move(entry));
    if (hook)
        hook(*this);
}

void Device::register_module(std::string_view name, ClassEntry entry) {
    register_class("module", name, std::move(entry));
}
void Device::register_device(std::string_view name, ClassEntry entry) {
    register_class("device", name, std::move(entry));
}
void Device::register_pipe(std::string_view name, ClassEntry entry) {
    register_class("pipe", name, std::move(entry));
}
void Device::register_modification(std::string_view name, ClassEntry entry) {
    register_class("modification", name, std::move(entry));
}
void Device::register_effect(std::string_view name, ClassEntry entry) {
    register_class("effect", name, std::move(entry));
}

// --- instances ---

std::shared_ptr<Object> Device::open(std::string_view kind, std::string_view name, OpenArgs args,
                                     OpenOptions options) {
    return open_instance(kind, name, nullptr, args, options);
}

std::shared_ptr<Object> Device::open_class(std::string_view kind, std::string_view name,
                                           const ClassEntry& entry, OpenArgs args,
                                           OpenOptions options) {
    return open_instance(kind, name, &entry, args, options);
}

std::shared_ptr<Object> Device::open_instance(std::string_view kind, std::string_view name,
                                              const ClassEntry* given, const OpenArgs& args,
                                              const OpenOptions& options) {
    // The instance name defaults to the class name, and a sub is appended after a colon: name
    // "Console" with sub "b" gives "Console:b".
    std::string instance = options.instance_name.value_or(std::string(name));
    if (options.sub)
        instance += ":" + *options.sub;
    VT_TRACE(*this, "open", kind, name, TraceArg::keyword("instance_name", instance));
    // Held from the lookup through the build, so two opens of the same instance cannot both run
    // the factory.
    std::lock_guard life(lifecycle_mutex());
    // An instance that already exists is returned as is, and the factory is not run. A Restorable
    // is handed the new args instead.
    if (auto existing = find(kind, instance)) {
        if (auto* restorable = dynamic_cast<Restorable*>(existing.get()))
            restorable->restore(args);
        VT_TRACE_RESULT(existing);
        return existing;
    }
    // A given entry is copied. Otherwise the registry is searched by class name, never by instance
    // name.
    std::optional<ClassEntry> entry = given ? std::optional<ClassEntry>(*given)
                                            : registry().find(kind, name);
    if (!entry || !entry->factory) {
        // Without a given entry, an unknown kind gets its own message. An entry with no factory
        // gets the name message.
        if (!given && !registry().has_kind(kind))
            throw LookupError(fmt::format("Nothing is registered as kind '{}'", kind));
        throw LookupError(fmt::format("No {} is registered as '{}'", kind, name));
    }
    auto object = build_instance(kind, name, *entry, instance, args);
    VT_TRACE_RESULT(object);
    return object;
}

std::shared_ptr<Object> Device::build_instance(std::string_view kind, std::string_view name,
                                               const ClassEntry& entry,
                                               const std::string& instance,
                                               const OpenArgs& args) {
    // A factory that returns null fails the open, and nothing is added.
    auto object = entry.factory(*this, args);
    if (!object)
        throw LookupError(fmt::format("The {} '{}' could not be built", kind, name));
    // A Module is attached before it is added, so one whose attach throws is never findable. Its
    // detach is best effort, and only the attach error propagates.
    if (auto module = std::dynamic_pointer_cast<Module>(object)) {
        try {
            VT_TRACE(*module, "attach", str(), instance);
            module->attach(*this, instance, channel("open"));
        } catch (...) {
            // Undo what the attach did get to (listeners, published pointers); the error is
            // what the caller sees.
            try {
                module->detach(*this, channel("close"));
            } catch (...) {
            }
            throw;
        }
    }
    // Only reached after a successful build and attach.
    add(kind, instance, object);
    return object;
}

std::shared_ptr<Object> Device::find(std::string_view kind, std::string_view instance_name) const {
    std::lock_guard lock(instances_mutex_);
    if (auto* table = instances_.find(kind))
        if (auto* object = table->find(instance_name))
            return *object;
    return nullptr;
}

void Device::add(std::string_view kind, std::string_view instance_name,
                 std::shared_ptr<Object> object) {
    std::lock_guard lock(instances_mutex_);
    instances_[std::string(kind)].set(std::string(instance_name), std::move(object));
}

// Hands the object back to the caller. A missing kind or name gives nullptr.
std::shared_ptr<Object> Device::remove(std::string_view kind, std::string_view instance_name) {
    std::lock_guard lock(instances_mutex_);
    auto* table = instances_.find(kind);
    if (!table)
        return nullptr;
    auto* found = table->find(instance_name);
    if (!found)
        return nullptr;
    auto object = std::move(*found);
    table->erase(instance_name); // an emptied kind keeps its table
    return object;
}

// Returns how many instances the kind still holds, or nullopt when the kind has no table. Erasing
// a name that is absent still returns the count.
std::optional<std::size_t> Device::remove_counting(std::string_view kind, std::string_view name) {
    std::lock_guard lock(instances_mutex_);
    auto* table = instances_.find(kind);
    if (!table)
        return std::nullopt;
    table->erase(name);
    return table->size();
}

// Removes the whole kind, table and all, and returns its instances in their order. No close or
// detach is run on them.
std::optional<OrderedMap<std::string, std::shared_ptr<Object>>>
Device::take_kind(std::string_view kind) {
    std::lock_guard lock(instances_mutex_);
    auto* table = instances_.find(kind);
    if (!table)
        return std::nullopt;
    auto taken = std::move(*table);
    instances_.erase(kind);
    return taken;
}

void Device::close(std::string_view kind, std::string_view instance_name) {
    VT_TRACE(*this, "close", kind, instance_name);
    std::lock_guard life(lifecycle_mutex());
    // Closing an instance that does not exist does nothing.
    auto object = find(kind, instance_name);
    if (!object)
        return;
    // Order: the object's own close, then removal from the table, then the module detach. The
    // local shared_ptr keeps the object alive through the detach.
    if (auto* closable = dynamic_cast<Closable*>(object.get()))
        closable->close();
    remove(kind, instance_name);
    if (auto module = std::dynamic_pointer_cast<Module>(object)) {
        VT_TRACE(*module, "detach", str());
        module->detach(*this, channel("close"));
    }
}

bool Device::has_instance_kind(std::string_view kind) const {
    std::lock_guard lock(instances_mutex_);
    // Counts a kind whose table has been emptied by remove as present.
    return instances_.contains(kind);
}

std::vector<std::string> Device::instance_kinds() const {
    std::lock_guard lock(instances_mutex_);
    return instances_.keys();
}

std::vector<std::string> Device::instance_names(std::string_view kind) const {
    std::lock_guard lock(instances_mutex_);
    if (auto* table = instances_.find(kind))
        return table->keys();
    return {};
}

std::shared_ptr<Device> Device::device_instance_open(std::string_view type,
                                                     std::optional<std::string> instance_name,
                                                     OpenArgs args) {
    // Puts this device first among the positional arguments, so device_args makes it the new
    // device's root.
    args.positional.insert(args.positional.begin(), std::any(this));
    return std::dynamic_pointer_cast<Device>(
        open("device", type, std::move(args), OpenOptions{std::move(instance_name), {}}));
}

std::shared_ptr<Module> Device::module_instance_open(std::string_view name, OpenArgs args,
                                                     std::optional<std::string> instance_name) {
    return std::dynamic_pointer_cast<Module>(
        open("module", name, std::move(args), OpenOptions{std::move(instance_name), {}}));
}

void Device::pipe_instance_open(std::string_view name, std::optional<std::string> instance_name) {
    open("pipe", name, {}, OpenOptions{std::move(instance_name), {}});
}

void Device::control_instance_add(std::string_view name, ControlFunction fn) {
    add("control", name, std::make_shared<Control>(std::string(name), std::move(fn)));
}

void Device::thread_instance_add(std::string_view name, std::shared_ptr<ThreadHandle> thread) {
    add("thread", name, std::move(thread));
}

void Device::execute(std::string_view control, std::span<const Value> args) {
    VT_TRACE(*this, "execute", control);
    // A control name that is not registered is ignored.
    if (auto c = find_as<Control>("control", control))
        (*c)(args);
}

// A missing thread, or one without HasThreadState, reads as STATE_UNKNOWN.
int Device::get_state(std::string_view thread_name) const {
    auto object = find("thread", thread_name);
    if (auto* stateful = dynamic_cast<HasThreadState*>(object.get()))
        return stateful->thread_state();
    return STATE_UNKNOWN;
}

// --- jobs ---

std::shared_ptr<Job> Device::add_job(std::function<void()> run, double interval,
                                     std::optional<int> times) {
    // The job takes the clock the device is using at this moment.
    auto job = std::make_shared<Job>(std::move(run), interval, times, clock());
    jobs_.add(job);
    return job;
}

bool Device::schedule_job(std::shared_ptr<Job> job) {
    if (!job)
        return false;
    // A job built elsewhere is switched to this device's clock before it is queued.
    job->use_clock(clock());
    return jobs_.add(std::move(job));
}

void Device::run_pass(TimePoint now) {
    jobs_.run_pass(now, clock());
}

// --- channels ---

ChannelPtr Device::channel_open(std::string_view name, std::size_t buffer) {
    VT_TRACE(*this, "channel_open", name, buffer);
    return channels_.channel_open(name, buffer);
}

void Device::add_watcher(std::string_view name, Watcher watcher) {
    channels_.add_watcher(name, std::move(watcher));
}

void Device::remove_watcher(std::string_view name, const WatcherKey& key) {
    channels_.remove_watcher(name, key);
}

void Device::add_greet(std::string_view name, std::string text) {
    channels_.add_greet(name, std::move(text));
}

// --- signals ---

void Device::signal(const std::string& code, std::vector<Value> values) {
    VT_TRACE(*this, "signal", code, Value::tuple(values));
    // After detach, signals are only written as text to the close channel, and are neither
    // forwarded nor delivered. This check comes before forwarding, so a suspended child sends
    // nothing to its root.
    if (suspended_.load(std::memory_order_acquire)) {
        std::optional<Channel> to;
        {
            std::lock_guard lock(signal_mutex_);
            to = suspended_to_;
        }
        if (to)
            (*to)(format_text("Suspended Signal: %s for %s", {code, Value::tuple(values)}));
        return;
    }
    if (!is_root()) {
        // A child prefixes its uid: uid 4 sending "refresh" reaches the root as "4;refresh".
        device_root().signal(fmt::format("{};{}", uid_, code), std::move(values));
        return;
    }
    SignalSink sink;
    {
        std::lock_guard lock(signal_mutex_);
        // The sink is copied under the lock and called outside it, so a sink may replace itself or
        // signal again. With no sink set, the signal is dropped.
        sink = signal_sink_;
    }
    if (sink)
        sink(code, values);
}

void Device::set_signal_sink(SignalSink sink) {
    std::lock_guard lock(signal_mutex_);
    signal_sink_ = std::move(sink);
}

bool Device::signal_suspended() const {
    return suspended_.load(std::memory_order_acquire);
}

// --- lifecycle ---

void Device::attach(Device& root, const std::string& name, Channel& channel) {
    // The root pointers and the name are set before initialize_device runs, and the quit setting
    // is reset to false on each attach.
    device_root_.store(&root, std::memory_order_release);
    set_root(&root);
    set_device(&root);
    set_name(name);
    settings::quit.on(*this);
    set_attr(settings::quit.key, false);
    VT_TRACE(*this, "initialize", root.str(), channel.name());
    initialize_device(root, channel);
}

void Device::detach(Device& root, Channel& channel) {
    {
        std::lock_guard lock(signal_mutex_);
        // The channel is stored before the flag is raised, so any signal that sees the flag also
        // finds the channel to write to.
        suspended_to_ = channel;
    }
    suspended_.store(true, std::memory_order_release);
    VT_TRACE(*this, "finalize", root.str(), channel.name());
    finalize_device(root, channel);
}

} // namespace vantrel
