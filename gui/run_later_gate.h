#pragma once
// The GUI's run_later: on the GUI thread a call runs at once; from any other thread it is
// posted to the toolkit's deferred-call queue, which keeps the order of the posts. Once the
// application is being torn down the gate closes and later calls are dropped, so a device that
// shuts down after the main loop never posts into a dead application. Nothing here waits for
// the GUI thread.
#include <functional>
#include <mutex>

namespace vantrel::gui {

class RunLaterGate {
public:
    using Post = std::function<void(std::function<void()>)>;
    RunLaterGate(Post post, std::function<bool()> on_gui_thread);

    void run(std::function<void()> fn);
    // After close() every call is dropped. A post under way finishes first.
    void close();
    bool accepting() const;

private:
    Post post_;
    std::function<bool()> on_gui_thread_;
    mutable std::mutex mutex_;
    bool accepting_ = true;
};

} // namespace vantrel::gui
