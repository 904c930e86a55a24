/*
 * Registers signal listeners on the kernel's signal hub and watchers on device channels, keeping a
 * token for each so clear() can remove them. Every callback holds a weak pointer to alive_, and
 * clear() replaces alive_. Callbacks built before the clear therefore find it expired, including
 * calls already queued on the hub or the hop. A watcher calls its function at once when no hop was
 * given; otherwise it hands a copy of the text to the hop.
 */
#include "gui/windows/listeners.h"

#include "kernel/kernel.h"

namespace vantrel::gui {

Listeners::Listeners(Hop hop)
    : hop_(std::move(hop))
    , alive_(std::make_shared<int>(0)) {}

Listeners::~Listeners() {
    clear();
}

void Listeners::listen(Device& device, const std::string& code,
                       std::function<void(const SignalArgs&)> fn) {
    // The hub comes from the device's root, cast to Kernel. With no hub nothing is registered and
    // no token is kept.
    auto hub = static_cast<Kernel&>(device.device_root()).signaler();
    if (!hub)
        return;
    // The root device listens to the bare code; any other device uses "uid;code".
    const std::string full = device.is_root() ? code : std::to_string(device.uid()) + ";" + code;
    // The serial makes each key distinct, even when the same code is listened to twice.
    ListenerKey key{this, full + "#" + std::to_string(++serial_)};
    std::weak_ptr<int> alive = alive_;
    hub->listen(full, Listener{key, "window." + code,
                               [alive, fn = std::move(fn)](const SignalArgs& args) {
                                   if (!alive.expired())
                                       fn(args);
                               },
                               std::weak_ptr<const void>(alive_)});
    signals_.push_back({hub, full, std::move(key)});
}

void Listeners::watch(Device& device, const std::string& channel,
                      std::function<void(const std::string&)> fn) {
    WatcherKey key{this, channel + "#" + std::to_string(++serial_)};
    std::weak_ptr<int> alive = alive_;
    // Held in a shared_ptr so the watcher and every hopped call share one function rather than
    // each holding its own copy.
    auto shared = std::make_shared<std::function<void(const std::string&)>>(std::move(fn));
    Hop hop = hop_;
    device.add_watcher(channel, Watcher{key,
                                        [alive, shared, hop](std::string_view message) {
                                            if (alive.expired())
                                                return;
                                            if (!hop)
                                                return (*shared)(std::string(message));
                                            // The message is copied into a string because the
                                            // string_view may not outlive the call that hands it
                                            // to the hop.
                                            hop([alive, shared, text = std::string(message)] {
                                                if (!alive.expired())
                                                    (*shared)(text);
                                            });
                                        },
                                        std::weak_ptr<const void>(alive_)});
    watchers_.push_back({device.weak_from_this(), channel, std::move(key)});
}

void Listeners::clear() {
    // Dropping the guard first stops deliveries already queued as well.
    alive_ = std::make_shared<int>(0);
    for (const auto& token : signals_)
        if (auto hub = token.hub.lock())
            hub->unlisten(token.code, token.key);
    for (const auto& token : watchers_)
        if (auto device = std::dynamic_pointer_cast<Device>(token.device.lock()))
            device->remove_watcher(token.channel, token.key);
    signals_.clear();
    watchers_.clear();
}

} // namespace vantrel::gui
