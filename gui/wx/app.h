#pragma once
// The toolkit application. The start-up owns main, so it is started by hand (SetInstance,
// wxEntryStart, CallOnInit) rather than by the toolkit's own main. Exceptions of event
// handlers reach the crash handler and the main loop goes on.
#include "gui/run_later_gate.h"
#include "kernel/device.h"

#include <memory>
#include <wx/app.h>
#include <wx/wx.h>

namespace vantrel::gui {

class WxVantrelApp : public wxApp {
public:
    WxVantrelApp();

    bool OnInit() override { return true; }
    int OnExit() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
    // Every event handler runs through here: what it throws reaches the crash handler at
    // once, so nothing unwinds through the toolkit's C code.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                          wxEvent& event) const override;

    // The kernel's run_later while the application runs: direct on the GUI thread, posted
    // from others, dropped once the application is being torn down.
    const std::shared_ptr<RunLaterGate>& gate() const { return gate_; }

private:
    std::shared_ptr<RunLaterGate> gate_;
};

WxVantrelApp* vantrel_app();

// Runs `fn` on the GUI thread: at once when called there, else posted; dropped once the
// application is being torn down. Channel watchers hand their text over through here.
void run_on_gui(std::function<void()> fn);

// The program draws with cairo alone; the toolkit's OpenGL probe at display open loads the GL
// driver (under a software display a library of tens of MB) for nothing, the larger part of the
// toolkit's start. While one of these lives the toolkit is told to skip it, unless the user
// chose otherwise; afterwards the programs we start inherit the environment as it was. Made
// before any thread of ours starts: setting a variable may move the environment under a thread
// reading it. Taking ours back only drops the last entry, the one we added.
class ToolkitWithoutGl {
public:
    ToolkitWithoutGl();
    ToolkitWithoutGl(const ToolkitWithoutGl&) = delete;
    ToolkitWithoutGl& operator=(const ToolkitWithoutGl&) = delete;
    ~ToolkitWithoutGl();

private:
    bool ours_ = false;
};

// Makes the application and starts the toolkit. False without a display.
bool start_application(int argc, char** argv);
// Runs the main loop until the last top-level window is gone, then closes the gate.
void run_main_loop();
// Ends the toolkit; nothing of wx may run afterwards.
void end_application();

} // namespace vantrel::gui
