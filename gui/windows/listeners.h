#pragma once
// The signal listeners and channel watchers a window adds in its initialize, removed together
// by one clear() in its finalize. After clear() none of them is called again, not even a
// delivery already on its way: each one checks a guard that clear() drops.
//
// Channel watchers run on the writer's thread (a controller's sender, the console's thread);
// the hop given at construction hands their text to the GUI thread (the toolkit's hop in
// gui/wx/app.h; a test passes one that runs at once).
//
//     listeners_.listen(device, "bed_size", [this](const SignalArgs&) { refresh(); });
//     listeners_.watch(device, "usb", [this](const std::string& text) { append(text); });
//     ...
//     listeners_.clear();
#include "kernel/device.h"
#include "kernel/listener.h"
#include "kernel/signaler.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::gui {

class Listeners {
public:
    // Runs a call on the GUI thread, at once when already there.
    using Hop = std::function<void(std::function<void()>)>;

    explicit Listeners(Hop hop = {});
    ~Listeners();
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // Listens to `code` of `device` (the device's own "uid;code"; on the kernel the code as
    // it stands) on the kernel's signal hub. Nothing when the kernel has no hub.
    void listen(Device& device, const std::string& code, std::function<void(const SignalArgs&)> fn);
    // Watches the device's channel; `fn` gets each message on the GUI thread.
    void watch(Device& device, const std::string& channel,
               std::function<void(const std::string&)> fn);
    // Removes every listener and watcher added since the last clear.
    void clear();
    std::size_t size() const { return signals_.size() + watchers_.size(); }

private:
    struct SignalToken {
        std::weak_ptr<Signaler> hub;
        std::string code;
        ListenerKey key;
    };
    struct WatchToken {
        std::weak_ptr<Module> device;
        std::string channel;
        WatcherKey key;
    };

    Hop hop_;
    std::shared_ptr<int> alive_;
    std::size_t serial_ = 0;
    std::vector<SignalToken> signals_;
    std::vector<WatchToken> watchers_;
};

} // namespace vantrel::gui
